#include "extend/plugin_manager.h"

std::unique_ptr<PluginManager> PluginManager::_instance;

PluginManager& PluginManager::Instance() {
    if (!_instance) _instance.reset(new PluginManager);
    return *_instance;
}

void PluginManager::Init() {
    if (_init) return;
    for (const auto& [name, plugin] : plugin_list) {
        if (plugin) plugin->Init();
    }
    _init = true;
}

void PluginManager::Invoke(const std::string& plugin, const std::string& func, const std::string& param) {
    if (IPlugin* const found = Find(plugin)) found->Invoke(func, param);
}

std::optional<std::string> PluginManager::InvokeRetString(const std::string& plugin, const std::string& func,
                                                          const std::string& param) {
    IPlugin* const found = Find(plugin);
    return found ? std::optional(found->InvokeRetString(func, param)) : std::nullopt;
}

std::int32_t PluginManager::InvokeRetInt(const std::string& plugin, const std::string& func,
                                         const std::string& param) {
    IPlugin* const found = Find(plugin);
    return found ? found->InvokeRetInt(func, param) : 0;
}

float PluginManager::InvokeRetFloat(const std::string& plugin, const std::string& func,
                                    const std::string& param) {
    IPlugin* const found = Find(plugin);
    return found ? found->InvokeRetFloat(func, param) : 0;
}

IPlugin* PluginManager::Find(const std::string& plugin) const {
    const auto found = plugin_list.find(plugin);
    return found == plugin_list.end() ? nullptr : found->second.get();
}
