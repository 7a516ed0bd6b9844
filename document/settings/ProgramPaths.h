#pragma once
// How stored names become existing files: bare names in the resource and library folders, "%"
// names in the current project folder, links with a scheme and full paths; and the folder tests
// of the settings loader and the interface descriptions. Device paths, "\" separated; nothing
// here fails: a name that cannot be resolved gives an empty text.
#include <string>
#include <string_view>

// ProgramFolder joined with "Temp".
std::string TempFolder();
// False only for a path that begins with "\".
bool IsRelativePath(std::string_view Path);
// "%" + name: ProjectFolder joined with name while ProjectFolder is set; otherwise unchanged.
std::string ExpandProjectPath(std::string_view Name);
// A "%" name in the project folder, a bare name along LibraryPaths, any other name as a full
// path; the existing file, or empty.
std::string FindLibraryFile(std::string_view Name);
// A bare name in BoxesResourcesFolder, else the name itself when it exists; or empty.
std::string ResolveResourcePath(std::string_view Name);
// The same with ResourcesFolder.
std::string ResolveBoxResourcePath(std::string_view Name);
// The file a local link names (an absolute one untested, a relative one only in the project
// folder, else empty); web, text, notes and embedded-file links unchanged.
std::string ResolveLinkPath(std::string_view Link);
// Whether Path is Folder or lies inside it, letter case ignored; "." and ".." are applied first.
bool IsSameOrSubFolder(std::string_view Path, std::string_view Folder);
// Removes every "." directly before a "\" until none is left, then one "." at the end.
void NormalizeFolderText(std::string& Text);
// No entry besides "." and ".."; also true for a folder that cannot be listed.
bool IsFolderEmpty(std::string_view Folder);
bool StartsWithAsterisk(std::string_view Text);
