// A host that unloads the library after its calls and loads it again, as some hosts do around
// every call: the library stays loaded once loaded (its token modules, connections and window
// plugin live as long as the process), so nothing it keeps is lost at an unload and each load
// finds it whole.
#include <dlfcn.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>

#include "kestrel32.h"

namespace kestrel::test {
namespace {

constexpr const char* kQuery =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\">\n"
    "  <ambiente>2</ambiente>\n  <uf>BA</uf>\n</TConsultaConfigUf>\n";

TEST(UnloadTest, AHostThatUnloadsAfterEachCallFindsTheLibraryWholeAgain) {
    // Port 9 on loopback: nobody answers, so each call fails once it has listed the certificates
    // (the token modules among them) for the usual choice.
    kestrel::testing::ScopedEnvironment environment;
    environment.set("KESTREL32_HOST_HOMOLOGACAO", "127.0.0.1:9");
    environment.set("KESTREL32_HOST_PRODUCAO", "127.0.0.1:9");
    for (int round = 0; round < 3; ++round) {
        void* handle = ::dlopen(KESTREL32_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        auto call = reinterpret_cast<decltype(&fncGNREConfigUFidx)>(::dlsym(handle, "fncGNREConfigUFidx"));
        ASSERT_NE(call, nullptr);
        // On a thread that has ended by the unload, as a host's worker: the main thread's own
        // result text would keep the library loaded until the program ends.
        std::string answer;
        std::thread([&] {
            const char* text = call(kQuery, 29, 2, "1.00", 0, 0, -1);
            answer = text != nullptr ? text : "(nulo)";
        }).join();
        EXPECT_NE(answer.rfind("-", 0), std::string::npos) << "round " << round << ": " << answer;
        EXPECT_EQ(::dlclose(handle), 0);
        void* still = ::dlopen(KESTREL32_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(still, nullptr) << "round " << round << ": the library was unloaded";
        if (still) {
            ::dlclose(still);
        }
    }
}

}  // namespace
}  // namespace kestrel::test
