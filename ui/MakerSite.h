#pragma once

#include <string>

// Pages of the maker's web site that the program opens or shows as a QR code.
namespace MakerSite {

inline const std::string kSite = "https://www.tavix.com";
inline const std::string kProductPage = kSite + "/products/software/corvane.html";
inline const std::string kFaqPage = kProductPage + "?type=faq";
// The phone app's download page; "Resources/Corvane/downloadQRCode.png" encodes this address.
inline const std::string kAppDownloadPage = kProductPage + "?type=download";

}  // namespace MakerSite
