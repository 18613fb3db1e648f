#pragma once

#include <string>

/// A temporary folder, removed with everything in it when the test ends, and
/// plain byte access to the files in it by their names in the folder.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const;
  void append(const std::string& name, const std::string& bytes) const;
  /// The bytes of the file; a missing file reads as empty.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void makeDirectory(const std::string& name) const;

 private:
  std::string path_;
};
