#pragma once
// The pictures of a new site, drawn here as simple artwork and saved as BMP files: the
// ten button-bar pictures, the main picture with its weighing and report regions, the
// log-in and exit pictures, and the weighing screen's buttons.
#include <QImage>
#include <string>
#include <vector>

namespace shell {

struct SitePicture {
    const char* file;  // name in the bitmaps folder
    int width, height;
};

// Every picture a new site gets.
const std::vector<SitePicture>& sitePictures();

// Draws one picture (a blank image for an unknown name).
QImage drawSitePicture(const std::string& file);

// Draws them all into `bitmapsDir`; throws std::runtime_error when one cannot be saved.
void drawSitePictures(const std::string& bitmapsDir);

}  // namespace shell
