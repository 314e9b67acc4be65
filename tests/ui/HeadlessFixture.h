// SPDX-License-Identifier: MIT
// A fresh application on a headless screen for each test, and a recorder of the messages a control
// receives (installed in front of its WindowProc, which it still calls).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <kestrova/ui/Application.h>
#include <kestrova/ui/Form.h>
#include <kestrova/platform/headless/HeadlessWindowSystem.h>

namespace Kestrova::Platform::Testing {

class HeadlessTest : public ::testing::Test {
protected:
    HeadlessTest() {
        auto ws = std::make_unique<THeadlessWindowSystem>(TSize{640, 480});
        Ws = ws.get();
        App = std::make_unique<TApplication>(std::move(ws));
    }

    // Forms go before the recorders and handlers that the tests' fixtures hold.
    void TearDown() override { App.reset(); }

    // A shown form at (100, 100), 300 x 200, with the events of showing it handled.
    TForm* ShownForm() {
        TForm* form = App->CreateForm<TForm>();
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        App->ProcessMessages();
        return form;
    }

    THeadlessWindowSystem* Ws = nullptr;
    std::unique_ptr<TApplication> App;
};

struct TRecorded {
    TControl* Control;
    std::uint32_t Msg;
    std::uint32_t WParam;
    TPoint Point;  // LParam as a mouse point
    bool LButtonDown;  // csLButtonDown once the platform's handling of the message is done
};

class TRecorder {
public:
    void Watch(TControl& control) {
        auto previous = control.WindowProc;
        control.WindowProc = [this, &control, previous](TMessage& m) {
            const std::size_t at = Log.size();
            Log.push_back(TRecorded{&control, m.Msg, m.WParam, LParamToPoint(m.LParam), false});
            previous(m);
            Log[at].LButtonDown = control.ControlState().Contains(csLButtonDown);
        };
    }
    // The recorded message numbers (mouse and component messages only), in order.
    std::vector<std::uint32_t> Messages(const TControl* of = nullptr, bool withMoves = false) const {
        std::vector<std::uint32_t> result;
        for (const TRecorded& r : Log) {
            if (of != nullptr && r.Control != of) continue;
            if (r.Msg == wmMouseMove && !withMoves) continue;
            if (r.Msg == wmSize || r.Msg == wmNCActivate || r.Msg == cmFontChanged) continue;
            result.push_back(r.Msg);
        }
        return result;
    }
    std::vector<TRecorded> Log;
};

}  // namespace Kestrova::Platform::Testing
