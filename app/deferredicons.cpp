#include "app/deferredicons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>

#include <memory>

namespace DeferredIcons {
namespace {

// Forwards everything to the icon `make` returns. Through QIcon, which passes sizes
// on unchanged as long as available() holds; its paint() aligns the rectangle once
// more, which leaves a rectangle of the icon's actual size as it is.
class Engine : public QIconEngine
{
public:
    struct Maker
    {
        std::function<QIcon()> make;
        bool neverNull;
    };

    explicit Engine(std::shared_ptr<const Maker> maker) : maker(std::move(maker)) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon();
        made.addPixmap(pixmap, mode, state);
    }
    void addFile(
        const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon();
        made.addFile(fileName, size, mode, state);
    }
    QString key() const override { return QStringLiteral("DeferredIcons::Engine"); }
    QIconEngine *clone() const override
    {
        auto *copy = new Engine(maker);
        copy->made = made;
        return copy;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() const override { return icon().name(); }
    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case AvailableSizesHook: {
            auto &argument = *static_cast<AvailableSizesArgument *>(data);
            argument.sizes = availableSizes(argument.mode, argument.state);
            break;
        }
        case IconNameHook:
            *static_cast<QString *>(data) = iconName();
            break;
        case IsNullHook:
            *static_cast<bool *>(data) = maker && maker->neverNull ? false : icon().isNull();
            break;
        case ScaledPixmapHook: {
            auto &argument = *static_cast<ScaledPixmapArgument *>(data);
            argument.pixmap = pixmap(argument.size, argument.mode, argument.state);
            break;
        }
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    const QIcon &icon() const
    {
        if (maker) {
            // Dropped first: whatever making it asks of this icon finds it made.
            const std::shared_ptr<const Maker> now = std::move(maker);
            made = now->make();
        }
        return made;
    }

    mutable std::shared_ptr<const Maker> maker;
    mutable QIcon made;
};

bool deferredInStyle(QStyle::StandardPixmap standardIcon)
{
    switch (standardIcon) {
    case QStyle::SP_ToolBarHorizontalExtensionButton:
    case QStyle::SP_ToolBarVerticalExtensionButton:
    case QStyle::SP_LineEditClearButton:
        return true;
    default:
        return false;
    }
}

} // namespace

QIcon icon(std::function<QIcon()> make, bool neverNull)
{
    if (!available())
        return make();
    return QIcon(
        new Engine(std::make_shared<const Engine::Maker>(Engine::Maker {make, neverNull})));
}

bool available()
{
    return !QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
}

QIcon Style::standardIcon(
    StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    if (!deferredInStyle(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // What the styles read of the option is its common part; a copy of that, typed
    // as such, outlives the caller's.
    QStyleOption common;
    if (option) {
        common.QStyleOption::operator=(*option);
        common.type = QStyleOption::SO_Default;
        common.version = QStyleOption::Version;
    }
    const bool withOption = option != nullptr;
    const QPointer<QStyle> style(const_cast<Style *>(this));
    const QPointer<QWidget> target(const_cast<QWidget *>(widget));
    return icon([style, standardIcon, common, withOption, target]() {
        const QStyle *base
            = style ? static_cast<const Style *>(style.data())->baseStyle() : QApplication::style();
        return base->standardIcon(standardIcon, withOption ? &common : nullptr, target.data());
    });
}

void install()
{
    if (!available() || !qApp->styleSheet().isEmpty())
        return;
    // The style that QApplication chose (the desktop's, or the one asked for with
    // -style or QT_STYLE_OVERRIDE) becomes the base, owned by the proxy.
    QApplication::setStyle(new Style(QApplication::style()));
}

} // namespace DeferredIcons
