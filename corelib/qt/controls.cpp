/*
 * Builds Qt widgets for stored control records and reads and writes their texts.
 * createControlWidget picks a builder by type id. Each builder reads its property block, or that
 * kind's defaults, and converts the GBK text, font and colour refs. Placement, enabled state,
 * focus policy and visibility are then applied. fontFrom turns a stored font block into a QFont,
 * using a listed substitute when the named face is not installed. controlText and setControlText
 * dispatch on the widget's class.
 */
#include "controls.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <variant>

#include "spinner_widget.h"
#include "text_codec.h"

namespace corelib {
namespace {

// Faces the stored layouts name that are rarely installed, and what stands in for them.
struct FaceSubstitute {
    const char* face;
    const char* substitute;
};
constexpr FaceSubstitute faceSubstitutes[] = {
    {"DigifaceWide", "DSEG7 Classic"},
};

QString installedFace(const QString& face) {
    const QStringList installed = QFontDatabase::families();
    // The installed face wins, so a substitute is used only when the stored face is missing. A
    // missing face with no substitute is returned unchanged.
    if (installed.contains(face, Qt::CaseInsensitive)) return face;
    for (const auto& s : faceSubstitutes)
        if (face.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0) return QString::fromLatin1(s.substitute);
    return face; // let Qt's own fallback choose
}

// A property block of the wanted kind, or that kind's defaults when the record has none.
template <typename Properties> Properties propertiesOf(const image::UnitRecord& record) {
    // A record whose properties hold another kind also gets the defaults.
    if (const auto* p = std::get_if<Properties>(&record.properties)) return *p;
    return Properties{};
}

// In every colour group, the disabled one included: a disabled value box keeps its colours.
void setColour(QWidget* widget, QPalette::ColorRole role, std::uint32_t colourRef) {
    // The default colour leaves the palette role as the widget already has it.
    if (colourRef == image::defaultColour) return;
    QPalette palette = widget->palette();
    palette.setColor(role, colourFrom(colourRef));
    widget->setPalette(palette);
}

QLabel* createLabel(const image::UnitRecord& record, QWidget* parent) {
    const auto p = propertiesOf<image::LabelProperties>(record);
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fontFrom(p.font));
    // Left edge, centred vertically: one- and two-digit numbers start at the same place.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColour(label, QPalette::WindowText, p.textColour);
    // Only a stored background is filled in; otherwise the label shows its parent's background.
    if (p.background != image::defaultColour) {
        setColour(label, QPalette::Window, p.background);
        label->setAutoFillBackground(true);
    }
    label->setText(textFromGbk(p.text));
    return label;
}

QLabel* createTransparentLabel(const image::UnitRecord& record, QWidget* parent) {
    const auto p = propertiesOf<image::TransparentLabelProperties>(record);
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Drawn from the left edge, the separators stay clear of the digit boxes they overlap.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    // The text is always black; no colour is read from this kind's properties.
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setText(textFromGbk(p.caption));
    return label;
}

QLineEdit* createEditBox(const image::UnitRecord& record, QWidget* parent) {
    const auto p = propertiesOf<image::EditBoxProperties>(record);
    auto* edit = new QLineEdit(parent);
    edit->setFont(fontFrom(p.font));
    setColour(edit, QPalette::Text, p.textColour);
    setColour(edit, QPalette::Base, p.background);
    edit->setText(textFromGbk(p.text));
    // Cursor at the start, so a text wider than the box shows its beginning.
    edit->setCursorPosition(0);
    return edit;
}

QPushButton* createButton(const image::UnitRecord& record, QWidget* parent, std::function<void()> onClick) {
    const auto p = propertiesOf<image::ButtonProperties>(record);
    auto* button = new QPushButton(parent);
    button->setFont(fontFrom(p.font));
    button->setText(textFromGbk(p.caption));
    // Not auto-default, so pressing Enter elsewhere in a dialog does not click this button.
    button->setAutoDefault(false);
    // The button is the connection's context, so the connection ends with it. A null handler
    // connects nothing.
    if (onClick) QObject::connect(button, &QPushButton::clicked, button, [onClick = std::move(onClick)] { onClick(); });
    return button;
}

void applyPlacementAndFlags(QWidget* widget, const image::UnitRecord& record) {
    widget->setGeometry(record.left, record.top, record.width, record.height);
    const bool disabled = (record.flags & image::unitFlag::disabled) != 0;
    widget->setEnabled(!disabled);
    if (record.typeId == image::typeId::button || record.typeId == image::typeId::editBox) {
        const bool tabStop = (record.flags & image::unitFlag::tabStop) != 0;
        // An edit box without a tab stop can still be clicked into; only the Tab key skips it.
        const Qt::FocusPolicy unfocused = record.typeId == image::typeId::editBox ? Qt::ClickFocus : Qt::NoFocus;
        // Disabled: no focus. Tab stop: Tab and click. An edit box without a tab stop takes focus
        // by click only, and a button without one never takes focus.
        widget->setFocusPolicy(disabled ? Qt::NoFocus : tabStop ? Qt::StrongFocus : unfocused);
    } else {
        // Labels and spinners never take focus.
        widget->setFocusPolicy(Qt::NoFocus);
    }
    // Hidden explicitly, so showing the window does not show it.
    widget->setVisible((record.flags & image::unitFlag::visible) != 0);
}

} // namespace

QColor colourFrom(std::uint32_t colourRef) {
    // Red is the lowest byte, then green, then blue; the top byte is ignored. 0x00FF0000 gives
    // blue (0, 0, 255).
    return QColor(static_cast<int>(colourRef & 0xff), static_cast<int>((colourRef >> 8) & 0xff),
                  static_cast<int>((colourRef >> 16) & 0xff));
}

QFont fontFrom(const std::optional<image::FontBlock>& block) {
    QFont font; // the application's default
    if (!block) return font;
    const QString face = textFromGbk(block->face());
    if (!face.isEmpty()) font.setFamilies({installedFace(face)});
    // A negative height is a character height used directly: -12 gives 12 pixels.
    if (block->height < 0) {
        font.setPixelSize(-block->height); // character height
    } else if (block->height > 0) {
        // Cell height, leading included: scale the size until the line height matches.
        font.setPixelSize(block->height);
        const int cell = QFontMetrics(font).height();
        // Example: height 20 with a line height of 24 gives 20*20/24 = 16 pixels. The size never
        // drops below 1.
        if (cell > block->height) font.setPixelSize(std::max(1, block->height * block->height / cell));
    }
    // A weight of 0 or less keeps the default weight; others are clamped to 1..1000.
    if (block->weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(block->weight, 1, 1000)));
    font.setItalic(block->italic != 0);
    font.setUnderline(block->underline != 0);
    font.setStrikeOut(block->strikeOut != 0);
    return font;
}

QWidget* createControlWidget(const image::UnitRecord& record, QWidget* parent, NativeControlEvents events) {
    QWidget* widget = nullptr;
    switch (record.typeId) {
    case image::typeId::label: widget = createLabel(record, parent); break;
    case image::typeId::transparentLabel: widget = createTransparentLabel(record, parent); break;
    case image::typeId::editBox: widget = createEditBox(record, parent); break;
    case image::typeId::button: widget = createButton(record, parent, std::move(events.clicked)); break;
    // The spinner reads no properties from the record; it only gets the step handler.
    case image::typeId::spinner: widget = new SpinnerWidget(std::move(events.stepped), parent); break;
    // Other type ids get no widget, and no placement or flags are applied.
    default: return nullptr;
    }
    applyPlacementAndFlags(widget, record);
    return widget;
}

QString controlText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    // QAbstractButton covers the push buttons made here. Any other widget reads as empty.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

void setControlText(QWidget* widget, const QString& text) {
    // Writes to any other kind of widget are ignored.
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

} // namespace corelib
