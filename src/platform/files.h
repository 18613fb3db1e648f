#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// File access without locks: the BBS host may read and write every file the
/// program opens while it is open. Every failure throws `Error` with the code
/// of `errorCodeOf`; nothing is checked beforehand.

/// What the program was doing when the system refused; it decides between
/// codes where one system error means different things.
enum class FileOperation { kOpen, kRead, kWrite, kRename, kDelete };

/// The program's error code for a system error number (errno) met by `operation`
/// on `path`. A missing file is 53, but a missing directory on its way is 76.
int errorCodeOf(int systemError, FileOperation operation, const std::string& path);

/// A file opened for reading only: the configuration file or an activity log.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// The current length in bytes.
  std::int64_t length() const;
  /// Moves the read position to the 0-based byte offset.
  void seek(std::int64_t offset);
  /// Reads up to `size` bytes at the read position; returns 0 at the end.
  std::size_t read(char* buffer, std::size_t size);
  void close();

 private:
  std::string path_;
  int fd_ = -1;
};

/// A file written from its start, replacing what it held (the display file).
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  void close();

 private:
  std::string path_;
  int fd_ = -1;
};

/// A file of fixed-length records numbered from 1, created empty when missing.
/// Reading past its end gives zero bytes; writing past it extends the file,
/// and records skipped over read as zeros.
class RecordFile {
 public:
  enum class Access { kRead, kReadWrite };

  RecordFile(const std::string& path, Access access, std::size_t recordLength);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  /// Fills `record` (of the record length) with record `number`.
  void read(std::int64_t number, std::span<std::uint8_t> record);
  void write(std::int64_t number, std::span<const std::uint8_t> record);
  void close();

 private:
  std::string path_;
  std::size_t recordLength_;
  int fd_ = -1;
};

/// Renames `from` to `to` within one file system; never replaces an existing
/// `to` (58 when it exists).
void renameWithoutReplacing(const std::string& from, const std::string& to);

/// Deletes a file.
void deleteFile(const std::string& path);
