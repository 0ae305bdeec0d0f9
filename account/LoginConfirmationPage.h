#pragma once

#include <QString>

// The XHTML page the local redirect server answers the browser with after a
// successful login, and the settings of the maker's addresses it names.
namespace LoginConfirmationPage {

extern const char kMakerWebSiteKey[];
extern const char kMakerMediaServerKey[];
extern const char kMakerWebSiteDefault[];
extern const char kMakerMediaServerDefault[];

// %1 is left for the address of the software's logo. Only the XML
// predefined entities appear, so the page stays well formed without its
// DTD.
QString page();

} // namespace LoginConfirmationPage
