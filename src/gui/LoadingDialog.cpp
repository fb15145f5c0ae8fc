/*
 * Calls load() before the dialog appears, once for each showing; hiding it resets that.
 */
#include "gui/LoadingDialog.h"

void LoadingDialog::setVisible(bool visible) {
    if (visible && !m_loaded) {
        m_loaded = true;
        load();
    } else if (!visible) {
        m_loaded = false;
    }
    QDialog::setVisible(visible);
}
