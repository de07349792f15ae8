#pragma once

// The engine's start-up settings as the hosts build them: three paths inside one data folder and the
// entry-point arguments. Plain C++ so that the Windows host builds it without Qt.

#include "engine/engine_embedding.h"

#include <string>
#include <utility>
#include <vector>

namespace selvane {

class EngineProject
{
public:
    // How paths and the application library are named: "data\\app.dll" or "data/app.so".
    enum class Platform { Windows, Unix };
#if defined(_WIN32)
    static constexpr Platform kThisPlatform = Platform::Windows;
#else
    static constexpr Platform kThisPlatform = Platform::Unix;
#endif

    // `dataFolder` is relative; it is looked up in `baseFolder`, which hosts set to the folder of their
    // own executable: a relative path would otherwise be taken from the working directory, and a library
    // planted there would be loaded in place of ours.
    EngineProject(std::string baseFolder, std::string dataFolder, Platform platform = kThisPlatform)
        : m_baseFolder(std::move(baseFolder)), m_dataFolder(std::move(dataFolder)),
          m_separator(platform == Platform::Windows ? '\\' : '/'),
          m_appLibraryName(platform == Platform::Windows ? "app.dll" : "app.so")
    {}

    // The three paths as the engine convention names them inside the data folder.
    std::string assetsRelativePath() const { return m_dataFolder + m_separator + "assets"; }
    std::string icuDataRelativePath() const { return m_dataFolder + m_separator + "icudtl.dat"; }
    std::string appLibraryRelativePath() const { return m_dataFolder + m_separator + m_appLibraryName; }

    // The same, rooted at the base folder.
    std::string assetsPath() const { return rooted(assetsRelativePath()); }
    std::string icuDataPath() const { return rooted(icuDataRelativePath()); }
    std::string appLibraryPath() const { return rooted(appLibraryRelativePath()); }

    const std::vector<std::string> &entrypointArguments() const { return m_arguments; }
    void setEntrypointArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    // Runs `use` with the engine's view of this project; the pointers inside live as long as the call.
    template <typename Use> auto withProperties(Use &&use) const
    {
        const std::string assets = assetsPath(), icu = icuDataPath(), library = appLibraryPath();
        std::vector<const char *> argv;
        for (const std::string &a : m_arguments)
            argv.push_back(a.c_str());
        SelvaneEngineProperties properties{};
        properties.assetsPath = assets.c_str();
        properties.icuDataPath = icu.c_str();
        properties.appLibraryPath = library.c_str();
        properties.entrypointArgc = static_cast<int>(argv.size());
        properties.entrypointArgv = argv.data();
        return use(properties);
    }

private:
    std::string rooted(const std::string &relative) const
    {
        if (m_baseFolder.empty())
            return relative;
        const char last = m_baseFolder.back();
        return (last == '/' || last == m_separator ? m_baseFolder : m_baseFolder + m_separator) + relative;
    }

    std::string m_baseFolder;
    std::string m_dataFolder;
    char m_separator;
    const char *m_appLibraryName;
    std::vector<std::string> m_arguments;
};

} // namespace selvane
