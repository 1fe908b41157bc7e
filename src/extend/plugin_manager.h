// Calls to plug-ins by name. The launcher ships none, so every call gives its default. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class IPlugin {
public:
    virtual ~IPlugin() = default;

    virtual void Init() = 0;
    virtual void Invoke(const std::string& func, const std::string& param) = 0;
    virtual std::string InvokeRetString(const std::string& func, const std::string& param) = 0;
    virtual std::int32_t InvokeRetInt(const std::string& func, const std::string& param) = 0;
    virtual float InvokeRetFloat(const std::string& func, const std::string& param) = 0;
    virtual std::string GetPluginName() const = 0;
};

class PluginManager {
public:
    static PluginManager& Instance();
    /// Whether `Instance` has been called.
    static bool CheckInstance() { return _instance != nullptr; }

    /// Initialises every plug-in, once. If one throws, the next call starts over.
    void Init();

    // An unknown plug-in gives nothing, or 0.
    void Invoke(const std::string& plugin, const std::string& func, const std::string& param);
    std::optional<std::string> InvokeRetString(const std::string& plugin, const std::string& func,
                                               const std::string& param);
    std::int32_t InvokeRetInt(const std::string& plugin, const std::string& func, const std::string& param);
    float InvokeRetFloat(const std::string& plugin, const std::string& func, const std::string& param);

private:
    PluginManager() = default;

    IPlugin* Find(const std::string& plugin) const;

    static std::unique_ptr<PluginManager> _instance;
    std::map<std::string, std::unique_ptr<IPlugin>> plugin_list;
    bool _init = false;
};
