// gnre-sim's command line.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "state/fault_switches.h"

namespace gnre_sim {

inline constexpr std::chrono::seconds kDefaultProcessingTime{2};

struct SimOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::optional<std::filesystem::path> portFile;
    std::filesystem::path stateFolder;
    std::optional<std::filesystem::path> certificateFile;
    std::optional<std::filesystem::path> keyFile;
    std::optional<std::filesystem::path> clientCaFile;
    bool portalTls = false;
    std::optional<std::filesystem::path> schemasFolder;
    std::optional<std::filesystem::path> scenarioFile;
    std::string ambiente = "2";
    // Given with --processamento; otherwise the scenario's, or kDefaultProcessingTime.
    std::optional<std::chrono::seconds> processingTime;
    std::chrono::seconds slowDelay{5};
    std::vector<FaultSetting> faults;
};

// The options, or the exit code when the program should end now (0 after --help,
// 2 after a refused parameter, whose reason has been printed on standard error).
std::variant<SimOptions, int> parseSimOptions(int argc, char** argv);

}  // namespace gnre_sim
