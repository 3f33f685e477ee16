# The two commands of the README: `make play` and `make test`. Both install what they need first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WERROR ?= OFF

.PHONY: play test school deps configure build bench san-build sanitize fuzz clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIMBLY_WERROR=$(WERROR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Opens the game in a window (the Sampler edition).
play: build
	$(BUILD)/apps/zimbly/zimbly

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# A school server on this computer with a demo school; it prints how to log in.
school: build
	scripts/start-demo-school $(BUILD)

bench: build
	$(BUILD)/bench/zimbly_bench

# One clang build serves both: the tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzz targets, whose libraries carry the same instrumentation.
SAN_BUILD = build-san
san-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIMBLY_FUZZ=ON -DZIMBLY_WERROR=$(WERROR)
	cmake --build $(SAN_BUILD) -j $(JOBS)

sanitize: san-build
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

fuzz: san-build
	scripts/run-fuzzers $(SAN_BUILD)

clean:
	rm -rf build build-san
