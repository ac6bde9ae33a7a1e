/*
 * Each fake writes what happens to it into the script, which must outlive it because both factory
 * and dialog refer to it.
 */
#include "tests/kiosk/FakeSetupDialog.h"

namespace lz::test {

SetupDialogFactory SetupDialogScript::factory() {
    return [this] { return std::make_unique<FakeSetupDialog>(*this); };
}

void FakeSetupDialog::setDesign(const DesignValues& v) {
    values = v;
    m_script.filled << v;
}

bool FakeSetupDialog::showModal() {
    ++m_script.shown;
    return m_script.operate && m_script.operate(*this);
}

} // namespace lz::test
