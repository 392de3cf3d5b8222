#pragma once

namespace library {

// Qt's own texts (standard buttons, the print dialog, context menus of edit boxes) in Brazilian
// Portuguese, as the rest of the library's windows. Installed at start-up unless the host already
// translates Qt's texts, whose translator then keeps the last word; removed again by LibExit.
class QtTranslations
{
public:
    // True when Qt's Portuguese catalogue was found and installed by this call or an earlier one.
    static bool install();
    static void remove();
    static bool isInstalled();
};

} // namespace library
