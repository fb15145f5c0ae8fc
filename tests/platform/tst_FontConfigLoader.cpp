#include "platform/FontConfigLoader.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TestFontConfigLoader : public QObject {
    Q_OBJECT

private slots:
    // A font resolved while the configuration is still loading is the one resolved after it.
    void fontsResolveWhileAndAfterLoading() {
        FontConfigLoader loader;
        const QString meanwhile = QFontInfo(QFont(QStringLiteral("Tahoma"))).family();
        loader.wait();
        loader.wait();
        QVERIFY(!meanwhile.isEmpty());
        QVERIFY(!QFontDatabase::families().isEmpty());
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), meanwhile);
    }
};

QTEST_MAIN(TestFontConfigLoader)
#include "tst_FontConfigLoader.moc"
