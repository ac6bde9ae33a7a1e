#pragma once

#include "kiosk/SetupDialog.h"

#include <QList>

#include <functional>

namespace lz::test {

class FakeSetupDialog;

// The operator at the setup dialog, for tests of its caller: each showing is
// answered by operate, which may change the dialog's values and returns true
// for "&Guardar". Without operate the operator cancels.
struct SetupDialogScript {
    std::function<bool(FakeSetupDialog&)> operate;
    // The "Diseño" values each dialog was filled with.
    QList<DesignValues> filled;
    int shown = 0;
    int alive = 0;

    SetupDialogFactory factory();
};

class FakeSetupDialog : public SetupDialog {
public:
    explicit FakeSetupDialog(SetupDialogScript& script) : m_script(script) { ++m_script.alive; }
    ~FakeSetupDialog() override { --m_script.alive; }

    void setDesign(const DesignValues& values) override;
    DesignValues design() const override { return values; }
    bool showModal() override;
    ConnectionChoice connectionChoice() const override { return choice; }

    DesignValues values;
    ConnectionChoice choice;

private:
    SetupDialogScript& m_script;
};

} // namespace lz::test
