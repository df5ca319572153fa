// Qt widgets for the layout's visual control kinds: labels, transparent labels, edit boxes,
// buttons and spinners, with their fonts, colours, placement and flags.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>

#include "corelib/native_windows.h"
#include "image/window_layout.h"

class QWidget;

namespace corelib {

// 0x00BBGGRR.
QColor colourFrom(std::uint32_t colourRef);

// No block means the application's default font. A face that is not installed is replaced by
// a look-alike where one is known.
QFont fontFrom(const std::optional<image::FontBlock>& block);

// The widget for a visual control, placed and flagged as stored; null for any other kind.
QWidget* createControlWidget(const image::UnitRecord& record, QWidget* parent, NativeControlEvents events);

// The text a control shows: a label's or edit box's text, a button's caption.
QString controlText(const QWidget* widget);
void setControlText(QWidget* widget, const QString& text);

} // namespace corelib
