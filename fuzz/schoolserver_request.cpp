// Any bytes as a form post to the school server: the service must answer every one with a
// body, on a real database (a file on a memory-backed file system), and never crash.
#include "engine/Log.h"
#include "fuzz/ScratchDatabase.h"
#include "engine/http/HttpForm.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/Schema.h"
#include "school_server/SchoolService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace zimbly;
using namespace zimbly::school;

struct Server {
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolService> service;

    Server() {
        Log::SetEcho(false);
        db = std::move(Database::Open(fuzz::ScratchDatabase()).value());
        if (!Migrate(*db).ok()) __builtin_trap();
        store = std::make_unique<SchoolStore>(*db);
        if (!InstallBuiltinCourses(*store, 0)) __builtin_trap();
        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = [] { return Seconds{1'700'000'000}; };
        service = std::make_unique<SchoolService>(*store, ServerKey::Generate(2048).value(), settings);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server server;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    // Both the form as it is and, when it names no action, as a "GetData" and a "Login".
    if (auto form = HttpForm::Decode(body)) {
        if (server.service->Handle(*form).empty()) __builtin_trap();
        for (const char* action : {"GetData", "Login"}) {
            HttpForm named;
            named.AddField("Action", action);
            for (const auto& [name, value] : form->Fields()) named.AddField(name, value);
            if (server.service->Handle(named).empty()) __builtin_trap();
        }
    }
    return 0;
}
