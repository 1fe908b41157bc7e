// The Java classes that the launcher calls, answered from this machine. What the login SDK would send goes to
// the journal "login". Main thread only.
#pragma once

#include <filesystem>
#include <map>

#include "platform/device/desktop/local_java_object.h"
#include "platform/device/desktop/package_download.h"
#include "platform/device/desktop/service_files.h"

namespace Platform {

class DesktopJavaBridge final : public JavaBridge {
public:
    DesktopJavaBridge(ServiceFiles& files, const std::filesystem::path& downloadFolder);

    JavaValue InvokeStatic(const std::string& className, const std::string& method,
                           const JavaArguments& arguments) override;
    JavaRef New(const std::string& className) override;
    JavaRef CurrentActivity() override { return m_activity; }

private:
    LocalJavaObject& AddClass(const std::string& className);

    PackageDownload m_download;
    JavaRef m_activity;
    /// Each holds the static methods of its class.
    std::map<std::string, LocalJavaObject> m_classes;
};

}  // namespace Platform
