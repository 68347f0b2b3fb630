// pages.h — docshot's pictures of whole documents: every page as its own
// PNG, a contact sheet of them with page numbers, and the scaling of any
// picture to whole multiples and to the proportions of the PC's screen.
// Host side only.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "docshot/docshot.h"

namespace docshot {

// Rows stretched to what the monitor shows: CGA's 200 rows doubled,
// EGA's 350 and Hercules' rows to the 480 of a 4:3 screen 640 wide.
sim::Picture TrueProportions(const sim::Picture& picture);
// Every pixel as an n x n block.
sim::Picture Scaled(const sim::Picture& picture, int n);
// --aspect and --scale, as the options ask.
sim::Picture AsAsked(const Options& options, const sim::Picture& picture);

// OUT.png -> OUT-007.png.
std::string PageName(const std::string& output, int page);

// Takes the pages one by one as the run shows them and writes them, and at
// the end the sheet; tells its progress on standard error.
class PageWriter {
 public:
  // `digits`: the document's own cells of '0' to '9', for the page numbers.
  PageWriter(const Options& options, const std::array<std::array<uint8_t, 15>, 10>& digits);
  void Add(const sim::Picture& page);
  // Returns the number of pages.
  int Finish();

 private:
  const Options& options_;
  std::array<std::array<uint8_t, 15>, 10> digits_;
  std::vector<sim::Picture> thumbnails_;
  int pages_ = 0;
};

}  // namespace docshot
