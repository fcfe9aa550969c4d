// The palette file maker's one routine, Main, and the BMP records it moves.
// Called once by swatchgen's main(); the tests call the pieces directly.
// SPDX-License-Identifier: Zlib
#include "palette_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include "pf_dialogs.h"
#include "sh_console.h"
#include "sh_files.h"
#include "sh_paths.h"
#include "sh_safe_write.h"

namespace Module1 {

const char kTitle[] = "パレットファイル作成";

sh::BmpFileHeader FileHeader;
sh::BmpInfoHeader InfoHeader;
Palette BmpPalette;

FileError::FileError(const std::string& name, int error_code)
    : std::runtime_error(name + ": " + std::strerror(error_code)), code_(error_code) {}

size_t MemorySource::Read(void* buffer, size_t size) {
  const size_t n = std::min(size, size_ - pos_);
  if (n > 0) std::memcpy(buffer, data_ + pos_, n);
  pos_ += n;
  return n;
}

void MemorySink::Write(const void* buffer, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  bytes.insert(bytes.end(), p, p + size);
}

namespace {

// Fills `size` bytes; what the source lacks is zero, so a short file never
// lets stale or uninitialised bytes into the checks or the palette file.
void Take(ByteSource& in, uint8_t* buffer, size_t size) {
  const size_t got = in.Read(buffer, size);
  std::memset(buffer + got, 0, size - got);
}

}  // namespace

void ReadRecord(ByteSource& in, sh::BmpFileHeader& h) {
  uint8_t b[sh::kBmpFileHeaderSize];
  Take(in, b, sizeof b);
  h = sh::GetBmpFileHeader(b);
}

void ReadRecord(ByteSource& in, sh::BmpInfoHeader& h) {
  uint8_t b[sh::kBmpInfoHeaderSize];
  Take(in, b, sizeof b);
  h = sh::GetBmpInfoHeader(b);
}

void ReadRecord(ByteSource& in, Palette& palette) {
  uint8_t b[kPaletteBytes];
  Take(in, b, sizeof b);
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {b[4 * i], b[4 * i + 1], b[4 * i + 2], b[4 * i + 3]};
  }
}

void WriteRecord(ByteSink& out, const sh::BmpFileHeader& h) {
  uint8_t b[sh::kBmpFileHeaderSize];
  sh::PutBmpFileHeader(b, h);
  out.Write(b, sizeof b);
}

void WriteRecord(ByteSink& out, const sh::BmpInfoHeader& h) {
  uint8_t b[sh::kBmpInfoHeaderSize];
  sh::PutBmpInfoHeader(b, h);
  out.Write(b, sizeof b);
}

void WriteRecord(ByteSink& out, const Palette& palette) {
  uint8_t b[kPaletteBytes];
  for (size_t i = 0; i < palette.size(); ++i) {
    b[4 * i] = palette[i].rgbBlue;
    b[4 * i + 1] = palette[i].rgbGreen;
    b[4 * i + 2] = palette[i].rgbRed;
    b[4 * i + 3] = palette[i].rgbReserved;
  }
  out.Write(b, sizeof b);
}

void WriteRecord(ByteSink& out, const Pixels& pixels) {
  out.Write(pixels.data(), pixels.size());
}

std::string FormPaletteName(const std::string& source_name) {
  // Only the file-name part: a "." in a folder name must not send the
  // palette file into another folder.
  const size_t slash = source_name.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = source_name.find('.', start);
  if (dot == std::string::npos) return source_name + ".pal";
  return source_name.substr(0, dot + 1) + "pal";
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return folder + name;
}

void ReadSource(ByteSource& in) {
  ReadRecord(in, FileHeader);
  ReadRecord(in, InfoHeader);
  ReadRecord(in, BmpPalette);
}

const char* Refusal() {
  if (FileHeader.bfType[0] != 'B' || FileHeader.bfType[1] != 'M') return "BMPヘッダではありません";
  if (InfoHeader.biBitCount != 8) return "これは256色BMPファイルでは有りません";
  return nullptr;
}

void WritePaletteFile(ByteSink& out) {
  Pixels IndexPixels;
  for (int k = 0; k < 256; ++k) IndexPixels[k] = static_cast<uint8_t>(k);

  FileHeader.bfSize = kPaletteFileSize;
  FileHeader.bfOffBits = kPixelOffset;
  InfoHeader.biHeight = 16;
  InfoHeader.biWidth = 16;
  // The pixels below are raw bytes whatever the source's were: a header that
  // claimed run-length coding would make readers misread them.
  InfoHeader.biCompression = kBiRgb;

  WriteRecord(out, FileHeader);
  WriteRecord(out, InfoHeader);
  WriteRecord(out, BmpPalette);
  WriteRecord(out, IndexPixels);
}

namespace {

// Whether an ordinary file matches `source_name`, whose file-name part is a
// pattern and whose folder part, if any, is taken as it stands.
bool SourceExists(const std::string& program_folder, const std::string& source_name) {
  // No file name holds a NUL byte; the system calls would cut the name there.
  if (source_name.find('\0') != std::string::npos) return false;
  const size_t slash = source_name.rfind('/');
  std::string folder = program_folder;
  std::string pattern = source_name;
  if (slash != std::string::npos) {
    folder = PathInFolder(program_folder, source_name.substr(0, slash + 1));
    pattern = source_name.substr(slash + 1);
  }
  if (pattern.find_first_of("*?") == std::string::npos) {
    // A plain name is looked up by itself: listing the folder for each of
    // thousands of names would cost the square of their number.
    struct stat st {};
    if (stat(sh::JoinPath(folder, pattern).c_str(), &st) == 0) return S_ISREG(st.st_mode);
    // Not there, or no such name can be: no such file.
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG || errno == ELOOP) {
      return false;
    }
    throw FileError(source_name, errno);
  }
  try {
    return !sh::FindFiles(folder, pattern).empty();
  } catch (const std::system_error& e) {
    // A folder that is not there holds no such file; any other failure to
    // read it is a failure.
    const int code = e.code().value();
    if (code == ENOENT || code == ENOTDIR) return false;
    throw FileError(source_name, code);
  }
}

// Runs `step`, a platform file routine, and reports its failure with the
// name the user knows the file by.
template <typename Step>
auto NamingFailures(const std::string& name, Step step) {
  try {
    return step();
  } catch (const std::system_error& e) {
    throw FileError(name, e.code().value());
  }
}

// Steps from the existence test on, for one name that the user gave;
// returns the message and sets `status`. Throws on failures of the file system.
// `name_refusals`: the header refusals begin with "SourceName: ", for a list
// of several files where the message alone would not say which one it was.
std::string MakePaletteFile(const std::string& folder, const std::string& SourceName, int& status,
                            bool name_refusals) {
  status = 1;
  if (!SourceExists(folder, SourceName)) {
    return "ファイル名 " + SourceName + " のファイルが存在しません";
  }

  const std::string PaletteName = FormPaletteName(SourceName);

  const std::vector<uint8_t> source_bytes = NamingFailures(SourceName, [&] {
    return sh::ReadFileStart(PathInFolder(folder, SourceName), kPixelOffset);
  });
  MemorySource source(source_bytes.data(), source_bytes.size());
  ReadSource(source);

  if (const char* refusal = Refusal()) {
    return name_refusals ? SourceName + ": " + refusal : refusal;
  }

  MemorySink file;
  WritePaletteFile(file);
  NamingFailures(PaletteName,
                 [&] { sh::ReplaceFile(PathInFolder(folder, PaletteName), file.bytes); });

  status = 0;
  return "パレットファイル " + PaletteName + " を作成しました。";
}

// Runs `step`, which returns the message and sets `status`; a failure's
// description becomes the message, with status 1.
template <typename Step>
std::string MessageOf(Step step, int& status) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    status = 1;
    return std::strerror(ENOMEM);
  } catch (const std::exception& e) {
    status = 1;
    return e.what();
  }
}

// The input box's default name and answer, then the file it names.
std::string Run(const std::string& program_folder_in, int& status) {
  status = 1;
  std::string ProgramFolder = program_folder_in;
  if (ProgramFolder.empty() || ProgramFolder.back() != '/') ProgramFolder += '/';

  std::string default_name;
  try {
    const std::vector<std::string> found = sh::FindFiles(ProgramFolder, "*.bmp");
    if (!found.empty()) default_name = found.front();
  } catch (const std::system_error& e) {
    throw FileError(ProgramFolder, e.code().value());
  }

  const std::string prompt = std::string("作成するファイルの名前を入れてください") + "\r\n" +
                             "現在のパス--" + ProgramFolder;
  const std::string SourceName = pf::InputBox(prompt, "ファイル名", default_name);
  return MakePaletteFile(ProgramFolder, SourceName, status, false);
}

}  // namespace

int Main(const std::string& program_folder) {
  // Every failure ends in the one message box, never in a second one.
  int status = 1;
  const std::string message = MessageOf([&] { return Run(program_folder, status); }, status);
  // A report that nobody saw (standard output closed, or the run ended by
  // SIGTERM or SIGINT) is no success.
  if (!pf::MsgBox(message, kTitle)) status = 1;
  return status;
}

int MainFiles(const std::vector<std::string>& names, std::FILE* out, std::FILE* err) {
  int worst = 0;
  for (const std::string& name : names) {
    int status = 1;
    // Relative names are taken from the working folder, as for any command.
    const std::string message =
        MessageOf([&] { return MakePaletteFile("./", name, status, true); }, status);
    // The names in the message may hold any byte; the terminal gets escapes.
    const std::string line = sh::ConsoleText(message);
    if (status == 0) {
      std::fprintf(out, "%s\n", line.c_str());
    } else {
      std::fprintf(err, "swatchgen: %s\n", line.c_str());
      worst = 1;
    }
  }
  // A report that could not be written is a failure too (a full disk, a
  // closed pipe): the caller would otherwise take the run for a success.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "swatchgen: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return worst;
}

int Main() {
  return Main(sh::ProgramFolder());
}

}  // namespace Module1
