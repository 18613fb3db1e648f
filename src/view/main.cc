#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "errors/error.h"
#include "options/option_parser.h"
#include "platform/files.h"
#include "platform/standard_output.h"
#include "platform/working_directory.h"
#include "screen/html_page.h"
#include "screen/screen.h"
#include "version/version.h"
#include "view/ansi_text.h"
#include "view/display_source.h"
#include "view/plain_text.h"
#include "view/png_picture.h"
#include "view/view_command_line.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

/// The file's base name, for a page whose display file names no BBS.
std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pageTitle(const Screen& screen, const std::string& path) {
  const std::string name = bbsNameOf(screen);
  return name.empty() ? baseName(path) : name;
}

std::string rendered(const Screen& screen, ViewForm form, const std::string& path) {
  switch (form) {
    case ViewForm::kTerminal: return terminalText(screen);
    case ViewForm::kPlain: return plainText(screen);
    case ViewForm::kAnsi: return ansiArt(screen);
    case ViewForm::kHtml: return htmlPage(screen, pageTitle(screen, path));
    case ViewForm::kPng: return pngOfAnsiArt(ansiArt(screen));
  }
  return {};
}

/// NO_COLOR set to anything but "": the user wants no colours by default.
bool noColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

/// Shows the display file. Everything is read and rendered before the first
/// byte is written, and a file given with -o is replaced at once, so that a
/// failure leaves the old one as it was.
int view(const ViewRequest& request) {
  const bool toTerminal = !request.outputFile && standardOutputIsTerminal();
  const ViewForm form = formToShow(request, toTerminal, noColourWanted());
  if (form == ViewForm::kPng && toTerminal) {
    std::cerr << usageErrorLine("tallix-view", UsageError{"a PNG picture needs -o FILE or a pipe"})
              << '\n';
    return kUsageError;
  }
  // What is being done, for an error that does not say it itself.
  std::string doing;
  PosixFileSystem files;
  try {
    if (request.folder) {
      doing = "cannot change to folder " + *request.folder;
      changeDirectory(*request.folder);
    }
    doing = "cannot read " + request.displayFile;
    const Screen screen = readDisplayFile(request.displayFile, files);
    doing = "cannot draw the picture";
    const std::string output = rendered(screen, form, request.displayFile);
    if (request.outputFile) {
      doing = "cannot write " + *request.outputFile;
      const std::unique_ptr<Replacement> file = files.replace(*request.outputFile);
      file->write(output);
      file->commit();
    } else {
      doing = "cannot write to standard output";
      writeStandardOutput(output);
    }
  } catch (const Error& error) {
    std::cerr << "tallix-view: "
              << (error.detail.empty() ? doing + " (error " + std::to_string(error.code) + ")"
                                       : error.detail)
              << '\n';
    return kFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ViewRequest request;
  try {
    request = parseViewCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << usageErrorLine("tallix-view", error) << '\n';
    return kUsageError;
  }
  switch (request.action) {
    case ViewRequest::Action::kHelp: writeStandardOutput(kViewUsage); return 0;
    case ViewRequest::Action::kVersion:
      writeStandardOutput("tallix-view " + std::string(kProgramVersion) + "\n");
      return 0;
    case ViewRequest::Action::kView: break;
  }
  return view(request);
}
