#pragma once
// Real modal boxes in tests: runs a call that opens one and waits for it,
// looks at the box while it is open, then closes it as Escape would.
#include <QDialog>
#include <functional>

namespace kladdo::testing {

// False when no box opened.
bool WhileModal(const std::function<void()>& open, const std::function<void(QDialog& box)>& look);

}  // namespace kladdo::testing
