// qm-test-postgres: starts and stops the throwaway PostgreSQL cluster that the test programs of one
// ctest run share (a ctest fixture runs "start" before them and "stop" after them).
//   qm-test-postgres start STATE_FILE   starts a cluster and writes its pid, port and folder
//   qm-test-postgres stop STATE_FILE    stops that cluster by its pid and removes its folder
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "TestPostgres.h"

using Quillmoth::Test::TestPostgres;

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "stop") != 0)) {
        std::fprintf(stderr, "usage: qm-test-postgres start|stop STATE_FILE\n");
        return 2;
    }
    const std::string state = argv[2];
    std::string error;
    if (std::strcmp(argv[1], "start") == 0) {
        if (std::filesystem::exists(state)) {
            // A cluster of an interrupted run: stop it first.
            if (auto old = TestPostgres::Attach(state, error)) old->Adopt();
        }
        auto pg = TestPostgres::Start(error, true);
        if (!pg || !pg->WriteState(state, error)) {
            std::fprintf(stderr, "qm-test-postgres: %s\n", error.c_str());
            return 1;
        }
        pg->Release();  // it keeps running for the tests
        std::printf("PostgreSQL for the tests on 127.0.0.1:%u\n", unsigned(pg->Port()));
        return 0;
    }
    auto pg = TestPostgres::Attach(state, error);
    if (!pg) {
        std::fprintf(stderr, "qm-test-postgres: %s\n", error.c_str());
        return 0;  // nothing to stop
    }
    pg->Adopt();
    const bool stopped = pg->Stop();
    pg.reset();
    std::filesystem::remove(state);
    return stopped ? 0 : 1;
}
