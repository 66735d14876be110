/*
 * Moves a test into a temporary directory and back, and copies whole files to and from strings.
 */
#include "support/scratch.h"

#include <fstream>
#include <sstream>

namespace Ombix {

InScratchDirectory::InScratchDirectory() {
    std::filesystem::current_path(directory_.path().toStdString());
}

InScratchDirectory::~InScratchDirectory() {
    // Runs before directory_ is destroyed, so the working directory is no longer inside the
    // directory being removed.
    std::filesystem::current_path(previous_);
}

void InScratchDirectory::copyFrozenFiles(const std::string& prefix) {
    for (const auto& entry : std::filesystem::directory_iterator(OMBIX_TEST_DATA)) {
        if (const std::string name = entry.path().filename(); name.starts_with(prefix)) {
            writeFile(name, readFile(entry.path()));
        }
    }
}

std::string readFile(const std::string& path) {
    std::ostringstream bytes;
    // A file that is missing or empty gives an empty string.
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace Ombix
