#pragma once

// While it lives: the process has no program that opens an address. No browser is named (BROWSER, DEFAULT_BROWSER
// removed) and the PATH is one empty folder, so the desktop's opener finds neither its own opener nor a browser.
// Everything is put back when it ends.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Sets an environment variable (or removes it, for a null value) while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class NoBrowser {
public:
    // emptyFolder: a folder of the test's own, made here, that becomes the whole PATH.
    explicit NoBrowser(const std::string& emptyFolder)
        : m_made(std::filesystem::create_directories(emptyFolder)), m_path("PATH", emptyFolder.c_str()) {}

private:
    bool m_made;
    ScopedEnv m_path;
    ScopedEnv m_browser{"BROWSER", nullptr};
    ScopedEnv m_defaultBrowser{"DEFAULT_BROWSER", nullptr};
};
