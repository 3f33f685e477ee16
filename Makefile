# The commands of the README: `make play`, `make test`, `make school`, `make deb`, `make install`.
# They install what they need first (scripts/install-deps names the package sets: play, test, deb, ci).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WERROR ?= OFF

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIMBLY_WERROR=$(WERROR)
# Playing needs the game's program only: no tests, benchmarks, command-line tool or school server,
# and none of their packages. `make test` in the same folder turns them on again.
PLAY_OPTIONS = -DZIMBLY_TESTS=OFF -DZIMBLY_BENCH=OFF -DZIMBLY_TOOLS=OFF
ALL_OPTIONS = -DZIMBLY_TESTS=ON -DZIMBLY_BENCH=ON -DZIMBLY_TOOLS=ON

.PHONY: play test test-teacher-pages school deps configure build bench san-build sanitize fuzz fuzz-long web test-web bench-web clean install deb

deps:
	scripts/install-deps test

configure: deps
	$(CONFIGURE) $(ALL_OPTIONS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Opens the game in a window (the Sampler edition).
play:
	scripts/install-deps play
	$(CONFIGURE) $(PLAY_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target zimbly
	$(BUILD)/apps/zimbly/zimbly

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The teachers' pages clicked through in headless Chromium against this build's school server,
# and an attempt replayed in the web build from a pupil's page.
test-teacher-pages: build web
	scripts/test-teacher-pages $(BUILD) $(WEB_BUILD)

# A school server on this computer with a demo school; it prints how to log in.
school: build web
	scripts/start-demo-school $(BUILD)

# The programs, content, menu entry, icons and manual pages under PREFIX/bin and PREFIX/share; the
# game finds its content from where it is installed.
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian packages zimbly and zimbly-school-server, into DEB_DIR, from the programs this build
# folder already holds; what debhelper leaves in debian/ is cleaned up after. Lintian fails it on
# any error or warning (debian/README.source explains the informational tags left).
DEB_DIR ?= $(BUILD)/deb
deb: build
	scripts/install-deps deb
	dpkg-checkbuilddeps
	mkdir -p $(DEB_DIR)
	debian/rules binary ZIMBLY_BUILD=$(BUILD) ZIMBLY_DEB_DIR=$(abspath $(DEB_DIR))
	dh_clean
	lintian --fail-on error,warning $(DEB_DIR)/zimbly_*.deb $(DEB_DIR)/zimbly-school-server_*.deb
	@ls $(DEB_DIR)/*.deb

bench: build
	$(BUILD)/bench/zimbly_bench

# One clang build serves both: the tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzz targets, whose libraries carry the same instrumentation.
SAN_BUILD = build-san
san-build:
	scripts/install-deps ci
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIMBLY_FUZZ=ON -DZIMBLY_WERROR=$(WERROR)
	cmake --build $(SAN_BUILD) -j $(JOBS)

sanitize: san-build
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

fuzz: san-build
	scripts/run-fuzzers $(SAN_BUILD)

# Every fuzz target at once for FUZZ_SECONDS each (default 600), its corpus kept outside the tree
# in FUZZ_WORK and what it found merged into fuzz/found/ (see scripts/fuzz-long).
fuzz-long: san-build
	scripts/fuzz-long $(SAN_BUILD)

# The Sampler edition as a web page, built with Debian's Emscripten into build-web/web/ (serve
# that folder; scripts/test-web plays it in Chromium). Emscripten's tools find acorn through
# NODE_PATH.
WEB_BUILD = build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs
web:
	scripts/install-deps web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIMBLY_WERROR=$(WERROR) \
		-DZIMBLY_TOOLS=OFF -DZIMBLY_TESTS=OFF -DZIMBLY_BENCH=OFF
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

test-web: web build
	scripts/test-web $(WEB_BUILD) $(BUILD)

# The web build's download before the first frame and the first frame's time (the Sampler's page
# and the school's), and a large level's frame time, in headless Chromium (scripts/bench-web).
bench-web: web build
	scripts/bench-web $(WEB_BUILD) $(BUILD)

clean:
	rm -rf build build-san build-web
