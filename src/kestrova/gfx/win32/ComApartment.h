// SPDX-License-Identifier: MIT
// TComApartment: joins the calling thread to COM for as long as it lives (WIC needs it), and leaves
// again only if it was this object that joined.
#pragma once

namespace Kestrova::Platform {

class TComApartment {
public:
    TComApartment();
    ~TComApartment();
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;

private:
    bool FJoined = false;
};

}  // namespace Kestrova::Platform
