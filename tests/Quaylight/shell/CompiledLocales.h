#pragma once
// Locales compiled with localedef from the system's locale sources into a private folder:
// with LOCPATH naming it, a test reads them without installing anything on the machine.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace quaylight::testsupport {

class CompiledLocales {
public:
    // Names such as "de_DE.UTF-8": the locale source before the dot, the character map after.
    explicit CompiledLocales(const std::vector<std::string>& names) {
        std::vector<std::pair<pid_t, std::string>> running;
        for (const auto& name : names) {
            const auto dot = name.find('.');
            std::vector<std::string> argv{"localedef", "-i", name.substr(0, dot), "-f", name.substr(dot + 1),
                                          (folder_ / name).string()};
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            pid_t pid = -1;
            if (posix_spawnp(&pid, "localedef", nullptr, nullptr, args.data(), environ) != 0) {
                failure_ += "localedef could not be started (Debian's libc-bin and locales have it); ";
                continue;
            }
            running.emplace_back(pid, name);
        }
        for (const auto& [pid, name] : running) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failure_ += "localedef could not compile " + name + "; ";
        }
    }

    // For LOCPATH.
    std::string path() const { return folder_.path().string(); }
    // Empty when every locale compiled.
    const std::string& failure() const { return failure_; }

private:
    TempDir folder_;
    std::string failure_;
};

}  // namespace quaylight::testsupport
