/*
 * Gives a test private home and configuration folders for as long as it runs. ScopedXdgHome builds
 * four folders under one root, saves the old variables and redirects them; its destructor puts
 * them back and deletes the root. XdgHomeFixture ties one such object to SetUp and TearDown and
 * forwards its paths. The environment belongs to the whole process, so a value read before SetUp
 * still names the old folder.
 */
#pragma once

// Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS at fresh folders of the test's own, so
// desktop entries are written there and never into the real user's folders; restores the variables after.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

class ScopedXdgHome {
public:
    ScopedXdgHome() {
        // The process id keeps test programs running side by side apart. current_test_info() is
        // null outside a running test, so the object must be created inside one.
        m_root =
            std::filesystem::temp_directory_path() / ("tessera-xdg-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        for (const char* name : {"home", "data", "config", "system"})
            std::filesystem::create_directories(m_root / name);
        for (const auto& [var, dir] : std::map<std::string, std::string>{{"HOME", "home"},
                                                                         {"XDG_DATA_HOME", "data"},
                                                                         {"XDG_CONFIG_HOME", "config"},
                                                                         {"XDG_CONFIG_DIRS", "system"}}) {
            const char* pszOld = std::getenv(var.c_str());
            // Copied before setenv, which may invalidate the pointer from getenv. nullopt marks a
            // variable that was unset, so the destructor unsets it rather than leaving it empty.
            m_saved[var] = pszOld ? std::optional<std::string>(pszOld) : std::nullopt;
            setenv(var.c_str(), (m_root / dir).c_str(), 1);
        }
    }
    ~ScopedXdgHome() {
        for (const auto& [var, value] : m_saved) {
            if (value)
                setenv(var.c_str(), value->c_str(), 1);
            else
                unsetenv(var.c_str());
        }
        std::filesystem::remove_all(m_root);
    }
    ScopedXdgHome(const ScopedXdgHome&) = delete;
    ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

    std::filesystem::path Root() const { return m_root; }
    std::filesystem::path Data() const { return m_root / "data"; }
    std::filesystem::path Config() const { return m_root / "config"; }
    std::filesystem::path System() const { return m_root / "system"; }

private:
    std::filesystem::path m_root;
    std::map<std::string, std::optional<std::string>> m_saved;
};

class XdgHomeFixture : public testing::Test {
protected:
    // A derived fixture that overrides this must call it first: the path getters dereference
    // m_xdg.
    void SetUp() override {
        m_xdg.emplace();
        m_root = m_xdg->Root();
    }
    void TearDown() override { m_xdg.reset(); }

    std::filesystem::path Data() const { return m_xdg->Data(); }
    std::filesystem::path Config() const { return m_xdg->Config(); }
    std::filesystem::path System() const { return m_xdg->System(); }

    // A file that cannot be opened gives an empty string, just like an empty file.
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::optional<ScopedXdgHome> m_xdg;
    std::filesystem::path m_root;
};
