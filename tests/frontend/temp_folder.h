// A fresh folder under the system's temporary folder, removed with the object.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vtrtest {

class TempFolder {
public:
    TempFolder() {
        // Two random numbers in the name keep test processes running side by side out of each
        // other's folders.
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("vtrfe_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // would end the process from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vtrtest
