#pragma once

#include <string>

// The folders and files of the per-user settings. Every function may be called from any thread;
// the cached folder texts are computed on first use and refilled while they are still empty.
//
// APPDATA is the XDG configuration folder; the configuration folder is APPDATA/Tavix/<stem>,
// where the stem is the executable's file name without folder and extension.

// The APPDATA folder, created (0700) when missing.
std::string GetAppDataDirectoryA();
std::string GetExeStemA();
std::wstring GetExeStemW();
// APPDATA + "/Tavix/" + stem, without a separator at the end; "Tavix" and the stem's folder are
// made this user's alone (0700), whether they are new or were this user's already.
std::string GetConfigDirectoryA();
std::wstring GetConfigDirectoryW();

// An absolute path unchanged; a relative one joined to the executable's folder.
std::wstring ResolveExeRelativePath(const std::wstring& path);

// True when the path's status is neither an error nor "not found".
bool PathExists(const std::wstring& path);
bool PathExistsA(const std::string& path);

// Creates the missing parent folders, then the file (an existing file keeps its content);
// true when the file could be opened for writing.
bool CreateEmptyFile(const std::wstring& path);
bool CreateEmptyFileA(const std::string& path);

// The device identity text (MachineCode).
std::string GetMachineCodeText();
