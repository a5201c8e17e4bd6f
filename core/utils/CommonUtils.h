#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/guid/Guid.h"
#include "platform/net/Adapters.h"
#include "platform/registry/RegistryStore.h"
#include "platform/winmsg/WindowHandle.h"

// Shared helpers of the main program and the elevated service: text conversion, the executable's
// own path and version, the installation key, process and main-window lookup, network connections.
// Every function may be called from any thread and none throws: failures come back as empty
// strings or sets, 0, false or -1.
//
// Narrow strings hold UTF-8 (the "ANSI code page" is UTF-8 here); wide strings hold one code
// point per wchar_t.
namespace CommonUtils {

// --- text conversion through platform::TextCodec; each converts up to the first NUL, invalid input
// becomes U+FFFD; paths convert through TextCodec itself, which refuses what is not exact ---
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
bool ConvertWideToUtf8(const std::wstring& source, std::string& out);
bool ConvertUtf8ToWide(const std::string& source, std::wstring& out);
bool ConvertWideToAnsi(const std::wstring& source, std::string& out);
bool ConvertAnsiToWide(const std::string& source, std::wstring& out);

// --- executable, product and version ---
std::string GetModuleDirectory();
std::wstring GetModuleFilePathW();
// An absolute path unchanged; a relative one joined to the executable's folder.
std::string ResolveModulePath(const std::string& path);
std::string GetAppName();
const std::wstring& GetAppNameW();
// The product version carried by the file ("1.2.3" or, with the revision, "1.2.3.4");
// empty when the file carries none.
std::wstring GetFileProductVersion(const std::wstring& filePath, bool withRevision);
std::wstring GetAppProductVersion(bool withRevision);
// The four-part version of this program, "3.0.0.0" when it carries none.
std::string GetAppVersion();
// The installation's "appkey"; when that is missing, the "AppKey" setting of the global
// configuration; when that is missing too, the product's default key.
std::string GetAppKey();

// --- registry ---
bool RegReadString(platform::RegistryRoot root, const std::string& subKey, const std::string& valueName,
                   std::string& out);
// A string value under the product's installation key in HKEY_LOCAL_MACHINE; empty when missing.
std::string ReadInstallRegistryValue(const std::string& valueName);

// --- processes and windows ---
// The id of another running process whose executable name equals `exeName` without regard to
// case (a trailing ".exe" is ignored on both sides); 0 when there is none.
uint32_t FindProcessIdByName(const std::string& exeName);
// The running main program's window; empty when there is none.
platform::WindowHandle FindMainWindow();
// The same in the session whose runtime folder is given (a program that serves another user's
// session looks there).
platform::WindowHandle FindMainWindowIn(const std::string& runtimeFolder);
// Runs `program` (an absolute path) with `arguments` as its argument vector, without a window,
// and waits for it; its exit code, or -1 when it cannot be started or the wait fails.
int RunHiddenAndWait(const std::string& program, const std::vector<std::string>& arguments);
// Deep Freeze's frozen state: the exit code of its console (the "DeepFreezeConsole" setting of
// the global configuration) run with "GET /ISFROZEN"; 1 means frozen, -1 that there is no console.
int QueryDeepFreezeState();

// --- network connections ---
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
std::wstring GuidToString(const platform::Guid& guid);
std::set<std::wstring> GetNetworkConnectionGuidsW();
std::set<std::string> GetNetworkConnectionGuids();
// The adapters as one reading of the list, by their connection GUID text in ascending order: a
// caller that asks several things of several adapters reads the list once.
std::map<std::string, platform::Adapter> GetNetworkConnections();
// The adapter's MAC address as six upper-case "%02X" bytes joined by `separator`; empty when its
// address is not six bytes long.
std::string AdapterMacText(const platform::Adapter& adapter, const std::string& separator);
// The MAC address of the adapter named `adapterName` (a connection GUID in braces form) as six
// upper-case "%02X" bytes joined by `separator`; empty when no adapter has that name or its
// address is not six bytes long.
std::string GetAdapterMacAddress(const std::string& adapterName, const std::string& separator);

}  // namespace CommonUtils
