// Seals or unseals one file with the system's sealer, as the program would: for tests that
// need a second process, a real keyring or none.
//   torlu-seal-probe seal FILE TEXT    writes TEXT sealed to FILE
//   torlu-seal-probe unseal FILE       prints what FILE unseals to
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/system_cloud_platform.h"
#include "platform/system_environment.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "seal" && argc == 4) || (mode == "unseal" && argc == 3))) {
        std::cerr << "usage: torlu-seal-probe seal FILE TEXT | unseal FILE\n";
        return 2;
    }
    const torlu::platform::SystemEnvironment env;
    torlu::platform::SystemCloudPlatform cloud(env);
    if (mode == "seal") {
        auto sealed = cloud.get().sealer.seal(argv[3]);
        if (!sealed) {
            std::cerr << "seal: " << sealed.error().text << '\n';
            return 1;
        }
        std::ofstream(argv[2], std::ios::binary) << *sealed;
        return 0;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream sealed;
    sealed << in.rdbuf();
    auto plain = cloud.get().sealer.unseal(sealed.str());
    if (!plain) {
        std::cerr << "unseal: " << plain.error().text << '\n';
        return 1;
    }
    std::cout << *plain;
    return 0;
}
