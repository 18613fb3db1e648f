#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "errors/error.h"
#include "platform/files.h"
#include "platform/standard_output.h"
#include "view/ansi_text.h"
#include "view/html_page.h"
#include "view/plain_text.h"
#include "view/png_picture.h"
#include "view/screen.h"
#include "view/view_command_line.h"

namespace {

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

/// Shows the display file; a failure is reported with the file it concerns,
/// its error code as the run's error reports number them.
int view(const ViewRequest& request) {
  std::string working = request.displayFile;
  PosixFileSystem files;
  try {
    const Screen screen = readScreen(request.displayFile, files);
    const ViewForm form = request.form.value_or(standardOutputIsTerminal() ? ViewForm::kTerminal
                                                                           : ViewForm::kPlain);
    const std::string output = rendered(screen, form, request.displayFile);
    if (form == ViewForm::kPng) {
      working = request.pngFile;
      const std::unique_ptr<Replacement> file = files.replace(request.pngFile);
      file->write(output);
      file->commit();
    } else {
      working = "standard output";
      writeStandardOutput(output);
    }
  } catch (const Error& error) {
    // A file too large for a display file is told in words; other failures
    // by their number.
    if (error.code == error_code::kOutOfStringSpace && !error.detail.empty()) {
      std::cerr << "tallix-view: " << error.detail << '\n';
    } else {
      std::cerr << "tallix-view: " << working << ": error " << error.code << '\n';
    }
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ViewRequest request = parseViewCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (request.action) {
    case ViewRequest::Action::kHelp: writeStandardOutput(kViewUsage); return 0;
    case ViewRequest::Action::kVersion: writeStandardOutput("tallix-view " TALLIX_VERSION "\n"); return 0;
    case ViewRequest::Action::kRefuse:
      std::cerr << "tallix-view: " << request.refusal << "\nTry 'tallix-view --help'.\n";
      return 2;
    case ViewRequest::Action::kView: break;
  }
  return view(request);
}
