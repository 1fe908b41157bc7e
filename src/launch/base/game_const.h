// Names and numbers that the launcher and the game code agree on.
#pragma once

#include <string>
#include <vector>

namespace Patch::GameConst {

// A relative path that first climbs two levels, so where it leads depends on the folder it is
// joined to, or else on the working directory.
inline constexpr const char* excelRootPath = "../../ZEVEZOZUDU/Excel/";
// The names for the bundle and for the sandbox differ within each pair, so both copies could lie
// in one folder without one replacing the other. A file already written to a device keeps its old
// name when a constant changes.
inline constexpr const char* versionFileNameInBundle = "OrviVersion.txt";
inline constexpr const char* versionFileNameInSandbox = "RuntimeOrviVersion.txt";
inline constexpr const char* allAssetMd5FileNameInBundle = "AllMd5.txt";
inline constexpr const char* allAssetMd5FileNameInSandbox = "RuntimeAllMd5.txt";
inline constexpr const char* brokenFullMd5FileNameInSandbox = "BrokenFullAllMd5.txt";
inline constexpr const char* SHADER_SVC_PATH = "Assets/ResourcesRoot/Shader/OrviShaderVariants";

// Preference keys.
inline constexpr const char* languageKey = "LANGUAGE_TYPE";
// Stored values are found by the text of the key, so changing one of these strings leaves a value
// saved earlier unread.
inline constexpr const char* languagePhone = "LANGUAGE_PHONE";
inline constexpr const char* qualityKey = "GRAPHIC_QUALITY";
inline constexpr const char* domainKey = "DOMAIN_KEY";
inline constexpr const char* sdkInitFinish = "SDK_INIT_FINISH";

// Both rates are 60, so choosing between the two makes no difference to the number.
inline constexpr int HighFrameRate = 60;
inline constexpr int NormalFrameRate = 60;
/// Milliseconds.
inline constexpr int NetworkTimeOut = 5000;
inline constexpr float obstacleFactor = 2.25F;

inline constexpr int CameraFarPlanes = 1000;
// Only the order of these numbers relates the cameras to each other. 19 lies directly below 20, 22
// directly below 23, and 30 is the highest, so a new camera meant to rank below the UI needs a
// value under 30.
inline constexpr int PlayerCameraDepth = 10;
inline constexpr int HomeCameraDepth = 11;
inline constexpr int CubeBgCameraDepth = 19;
inline constexpr int CubeCameraDepth = 20;
inline constexpr int DriveCameraDepth = 22;
inline constexpr int DriveRearCameraDepth = 23;
inline constexpr int UICameraDepth = 30;

// The texts say that resources cannot be created while a window opens, that release is allowed
// only during the loading screen, and that the FIND function is forbidden. The first two end in
// "name=", ready for a name to be appended; the third is complete.
inline constexpr const char* EXCEPTION_ONOPENCREATASSET = "窗口Onpen中不能创建资源 name=";
inline constexpr const char* EXCEPTION_DESTORYANYTIME = "只能在loading界面时释放 name=";
inline constexpr const char* EXCEPTION_FORBIDDENFIND = "禁止使用FIND函数";

inline constexpr const char* LAYERNAME_DEFAULT = "Default";
inline constexpr const char* LAYERNAME_WATER = "Water";
inline constexpr const char* LAYERNAME_UI = "UI";
inline constexpr const char* LAYERNAME_REFLECTION = "Reflection";
inline constexpr const char* LAYERNAME_MAINPLAYER = "MainPlayer";
inline constexpr const char* LAYERNAME_SMALLBUILDING = "SmallBuilding";
inline constexpr const char* LAYERNAME_HOMEBUILDING = "HomeBuilding";
inline constexpr const char* LAYERNAME_NPCGROUP = "NpcGroup";
inline constexpr const char* LAYERNAME_CUBEMANAGER = "CubeManager";
inline constexpr const char* LAYERNAME_TREE = "Tree";
inline constexpr const char* LAYERNAME_DROPDOWN = "DropDown";
inline constexpr const char* LAYERNAME_LOGINSCENE = "LoginScene";
inline constexpr const char* LAYERNAME_EARTHCOLLIDER = "EarthCollider";
inline constexpr const char* LAYERNAME_SHADOWPLANAR = "ShadowPlanar";
inline constexpr const char* LAYERNAME_CUSTOMSKYBOX = "CustomSkyBox";
inline constexpr const char* LAYERNAME_RUNTIMETEMPUSE = "RuntimeTempUse";
inline constexpr const char* LAYERNAME_RUNTIMETEMPBACKGROUND = "RuntimeTempBackGroud";
inline constexpr const char* LAYERNAME_LIGHTCOLLIDER = "LightCollider";
inline constexpr const char* LAYERNAME_DONTRENDER = "DontRender";
inline constexpr const char* LAYERNAME_TOPFORDEBUG = "TopForDebug";

// The raw package's files that the launcher downloads.
inline const std::vector<std::string> INNER_TAGS{"Inner"};
// Vectors allocate, so these lists cannot be `constexpr` like the strings above and are built when
// the program starts. Being `inline`, each is one object shared by all files that include the
// header.
inline const std::vector<std::string> EXTEND_TAGS{"Extend"};

/// An iPhone with less than 3584 MB. Such a device gets the reduced resources. Main thread only.
bool IsLowMemDevice();

}  // namespace Patch::GameConst
