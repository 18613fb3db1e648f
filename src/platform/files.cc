#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/error.h"

namespace {

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string parentOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

[[noreturn]] void fail(FileOperation operation, const std::string& path) {
  int systemError = errno;
  throw Error{errorCodeOf(systemError, operation, path)};
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void closeOrFail(int& fd, FileOperation operation, const std::string& path) {
  if (fd < 0) return;
  int result = ::close(fd);
  fd = -1;
  if (result != 0 && errno != EINTR) fail(operation, path);
}

}  // namespace

int errorCodeOf(int systemError, FileOperation operation, const std::string& path) {
  namespace code = error_code;
  switch (systemError) {
    case ENOENT:
      // A deletion in a directory that is not there finds no log to delete.
      if (operation == FileOperation::kDelete) return code::kFileNotFound;
      return isDirectory(parentOf(path)) ? code::kFileNotFound : code::kPathNotFound;
    case ENOTDIR:
      return code::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return operation == FileOperation::kRename || operation == FileOperation::kDelete
                 ? code::kPathAccess
                 : code::kPermissionDenied;
    case EISDIR:
      return code::kPathAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return code::kDiskFull;
    case EMFILE:
    case ENFILE:
      return code::kTooManyFiles;
    case EIO:
    case ENXIO:
    case ENODEV:
      return code::kDeviceFailure;
    case ENAMETOOLONG:
    case EILSEQ:
    case ELOOP:
      return code::kBadFileName;
    case EEXIST:
    case ENOTEMPTY:
      return code::kFileExists;
    case EXDEV:
      return code::kRenameAcrossDisks;
    case ENOMEM:
      return code::kOutOfMemory;
    default:
      switch (operation) {
        case FileOperation::kRename: return code::kIllegalValue;
        case FileOperation::kRead:
        case FileOperation::kWrite: return code::kDeviceFailure;
        default: return code::kPathAccess;
      }
  }
}

// ---- InputFile

InputFile::InputFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) fail(FileOperation::kOpen, path_);
  struct stat info;
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    closeQuietly(fd_);
    throw Error{error_code::kPathAccess};
  }
}

InputFile::~InputFile() { closeQuietly(fd_); }

std::int64_t InputFile::length() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0) fail(FileOperation::kRead, path_);
  return info.st_size;
}

void InputFile::seek(std::int64_t offset) {
  if (::lseek(fd_, offset, SEEK_SET) < 0) fail(FileOperation::kRead, path_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) fail(FileOperation::kRead, path_);
  }
}

void InputFile::close() { closeOrFail(fd_, FileOperation::kRead, path_); }

// ---- OutputFile

OutputFile::OutputFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail(FileOperation::kOpen, path_);
}

OutputFile::~OutputFile() { closeQuietly(fd_); }

void OutputFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(FileOperation::kWrite, path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void OutputFile::close() { closeOrFail(fd_, FileOperation::kWrite, path_); }

// ---- RecordFile

RecordFile::RecordFile(const std::string& path, Access access, std::size_t recordLength)
    : path_(path), recordLength_(recordLength) {
  int flags = (access == Access::kRead ? O_RDONLY : O_RDWR) | O_CREAT | O_CLOEXEC;
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0) fail(FileOperation::kOpen, path_);
}

RecordFile::~RecordFile() { closeQuietly(fd_); }

void RecordFile::read(std::int64_t number, std::span<std::uint8_t> record) {
  if (number < 1) throw Error{error_code::kBadRecordNumber};
  if (record.size() != recordLength_) throw Error{error_code::kBadRecordLength};
  off_t offset = static_cast<off_t>((number - 1) * static_cast<std::int64_t>(recordLength_));
  std::size_t filled = 0;
  while (filled < record.size()) {
    ssize_t got = ::pread(fd_, record.data() + filled, record.size() - filled,
                          offset + static_cast<off_t>(filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(FileOperation::kRead, path_);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(filled), record.end(), 0);
}

void RecordFile::write(std::int64_t number, std::span<const std::uint8_t> record) {
  if (number < 1) throw Error{error_code::kBadRecordNumber};
  if (record.size() != recordLength_) throw Error{error_code::kBadRecordLength};
  off_t offset = static_cast<off_t>((number - 1) * static_cast<std::int64_t>(recordLength_));
  std::size_t written = 0;
  while (written < record.size()) {
    ssize_t put = ::pwrite(fd_, record.data() + written, record.size() - written,
                           offset + static_cast<off_t>(written));
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(FileOperation::kWrite, path_);
    }
    written += static_cast<std::size_t>(put);
  }
}

void RecordFile::close() { closeOrFail(fd_, FileOperation::kWrite, path_); }

// ---- names

void renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int systemError = errno;
  if (systemError == EINVAL || systemError == ENOSYS || systemError == EOPNOTSUPP) {
    // The file system cannot refuse to replace in one call: a hard link fails
    // on an existing name, and the old name goes once the new one stands.
    if (::link(from.c_str(), to.c_str()) != 0) {
      systemError = errno;
    } else {
      if (::unlink(from.c_str()) != 0) fail(FileOperation::kRename, from);
      return;
    }
  }
  if (systemError == ENOENT) {
    // Either name may be the missing one; a missing log is not a missing directory.
    const std::string& missing = exists(from) ? to : from;
    throw Error{errorCodeOf(ENOENT, FileOperation::kRename, missing)};
  }
  throw Error{errorCodeOf(systemError, FileOperation::kRename, from)};
}

void deleteFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) fail(FileOperation::kDelete, path);
}
