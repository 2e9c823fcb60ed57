/*
 * Loads a picture from a named file and keeps the program-wide registry of picture formats. Keys
 * are extensions in upper case without a leading dot, so lookups ignore case and dot, while each
 * entry keeps the extension as it was registered.
 */
#include "png/graphic.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace velt {

void Graphic::LoadFromFile(const std::string& name) {
  FileStream file(name, FileStream::Mode::Read);
  LoadFromStream(file);
}

namespace {

// Both "png" and ".Png" become "PNG".
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (!text.empty() && text.front() == '.') text.erase(0, 1);
  return text;
}

std::map<std::string, PictureFormats::Entry>& Formats() {
  // A function-local static map, created on first use.
  static std::map<std::string, PictureFormats::Entry> formats;
  return formats;
}

}  // namespace

void PictureFormats::Register(const std::string& extension, const std::string& description, Factory factory) {
  // Registering an existing key replaces its entry.
  Formats()[Upper(extension)] = Entry{extension, description, std::move(factory)};
}

void PictureFormats::Unregister(const std::string& extension) { Formats().erase(Upper(extension)); }

const PictureFormats::Entry* PictureFormats::Find(const std::string& extension) {
  auto it = Formats().find(Upper(extension));
  return it == Formats().end() ? nullptr : &it->second;
}

const PictureFormats::Entry* PictureFormats::ForFile(const std::string& fileName) {
  size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.find_last_of('.');
  // A dot before the last separator belongs to a directory, so "a.b/file" has no format.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
  return Find(fileName.substr(dot + 1));
}

std::unique_ptr<Graphic> PictureFormats::Create(const std::string& extension) {
  const Entry* entry = Find(extension);
  return entry && entry->Create ? entry->Create() : nullptr;
}

std::vector<PictureFormats::Entry> PictureFormats::List() {
  std::vector<Entry> list;
  // The list comes out sorted by upper-cased key.
  for (const auto& [key, entry] : Formats()) list.push_back(entry);
  return list;
}

}  // namespace velt
