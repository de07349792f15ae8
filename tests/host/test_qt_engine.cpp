// The engine on Qt and the Linux runner, on a real X display (a virtual one under CTest): the application
// library loaded by path, the root widget as the view, its embedding into a host window, the first frame,
// and the runner's window around the real application.

#include "engine/engine_embedding.h"
#include "engine/engine_project.h"
#include "engine/qt_engine.h"
#include "host/runner.h"
#include "host/runner_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace selvane;

namespace {
// A folder laid out as the runner's: data/app.so beside where the executable would be.
struct Install {
    QTemporaryDir dir;
    explicit Install(const QString &library = QStringLiteral(STAND_IN_APP_LIBRARY))
    {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        if (!library.isEmpty())
            QFile::copy(library, dir.filePath(QStringLiteral("data/app.so")));
    }
    EngineProject project(std::vector<std::string> arguments = {}) const
    {
        EngineProject p(dir.path().toStdString(), "data");
        p.setEntrypointArguments(std::move(arguments));
        return p;
    }
};

SelvaneEngineRef createEngine(const EngineProject &project)
{
    return project.withProperties([](const SelvaneEngineProperties &p) { return selvane_engine_create(&p); });
}

struct Controller {
    SelvaneViewControllerRef ref = nullptr;
    explicit Controller(SelvaneViewControllerRef r) : ref(r) {}
    ~Controller()
    {
        if (ref)
            selvane_view_controller_destroy(ref);
    }
    SelvaneViewRef view() const { return selvane_view_controller_get_view(ref); }
    QWidget *root() const { return QWidget::find(static_cast<WId>(selvane_view_get_native_window(view()))); }
    SelvaneEngineRef engine() const { return selvane_view_controller_get_engine(ref); }
};

void countFrame(void *counter) { ++*static_cast<int *>(counter); }
} // namespace

class TestQtEngine : public QObject
{
    Q_OBJECT

private slots:
    void init() { SelvaneEngine::setFrameFallbackMs(60000); }

    void loadsOnlyTheLibraryAtTheGivenPath_data()
    {
        QTest::addColumn<QString>("library"); // copied to data/app.so; empty: nothing there
        QTest::addColumn<bool>("relative");   // the project's folder given as a relative path
        QTest::addColumn<bool>("loads");
        QTest::newRow("the application") << QStringLiteral(STAND_IN_APP_LIBRARY) << false << true;
        QTest::newRow("no library") << QString() << false << false;
        QTest::newRow("not a library") << QStringLiteral(__FILE__) << false << false;
        QTest::newRow("no entry point") << QStringLiteral(ENGINE_LIBRARY) << false << false;
        QTest::newRow("relative path") << QStringLiteral(STAND_IN_APP_LIBRARY) << true << false;
    }
    void loadsOnlyTheLibraryAtTheGivenPath()
    {
        QFETCH(QString, library);
        QFETCH(bool, relative);
        QFETCH(bool, loads);
        Install install(library);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(install.dir.path());
        EngineProject project(relative ? std::string() : install.dir.path().toStdString(), "data");
        SelvaneEngineRef engine = createEngine(project);
        QDir::setCurrent(previous);
        QCOMPARE(engine != nullptr, loads);
        selvane_engine_destroy(engine);
    }

    void runsTheEntryPointWithTheArguments()
    {
        Install install;
        Controller controller(
            selvane_view_controller_create(640, 360, createEngine(install.project({"na\xc3\xafve", "a b"}))));
        QVERIFY(controller.ref);
        QVERIFY(controller.engine());
        auto *root = qobject_cast<QLabel *>(controller.root());
        QVERIFY(root);
        QCOMPARE(root->objectName(), QStringLiteral("standInRoot"));
        QCOMPARE(root->text(), QStringLiteral("na\u00efve|a b"));
        QCOMPARE(root->size(), QSize(640, 360));

        QPointer<QWidget> watch(root);
        selvane_view_controller_destroy(controller.ref);
        controller.ref = nullptr;
        QVERIFY(watch.isNull());
    }

    void anApplicationThatDoesNotStartGivesNoViewController()
    {
        Install install;
        QVERIFY(!selvane_view_controller_create(640, 360, createEngine(install.project({"--refuse"}))));
        QVERIFY(!selvane_view_controller_create(640, 360, nullptr));
    }

    void embedsIntoAWindowQtDidNotCreate()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display: the embedding into a foreign window is X's");
        // A plain native window that no widget owns stands for the host's window.
        QWindow host;
        host.setGeometry(200, 150, 800, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        Install install;
        Controller controller(selvane_view_controller_create(800, 600, createEngine(install.project())));
        QVERIFY(controller.ref);
        int frames = 0;
        selvane_engine_set_next_frame_callback(controller.engine(), &countFrame, &frames);
        QVERIFY(selvane_view_embed(controller.view(), static_cast<SelvaneNativeWindow>(host.winId())));
        QWidget *root = controller.root();
        QVERIFY(root);
        QWindow *window = root->windowHandle();
        QVERIFY(window);
        // Qt knows the view as a child of the host's window...
        QVERIFY(!window->isTopLevel());
        QVERIFY(window->parent());
        QCOMPARE(window->parent()->winId(), host.winId());
        // ... and so does the X server: the view's origin is the host's (translated by the server).
        QTRY_COMPARE(root->mapToGlobal(QPoint(0, 0)), host.mapToGlobal(QPoint(0, 0)));
        // Shown inside a visible host, the view paints: its first frame.
        QTRY_COMPARE(frames, 1);
        root->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(frames, 1);
    }

    void firstFrameOfAViewInAHiddenWindow()
    {
        QWidget host;
        host.resize(800, 600);
        host.winId();
        Install install;
        Controller controller(selvane_view_controller_create(800, 600, createEngine(install.project())));
        QVERIFY(selvane_view_embed(controller.view(), static_cast<SelvaneNativeWindow>(host.winId())));
        QCOMPARE(controller.root()->parentWidget(), &host);
        int frames = 0;
        selvane_engine_set_next_frame_callback(controller.engine(), &countFrame, &frames);
        // Never exposed while the host is hidden; the forced redraw paints it off screen.
        selvane_view_controller_force_redraw(controller.ref);
        QCOMPARE(frames, 0); // from the event loop, not from inside the redraw
        QTRY_COMPARE_WITH_TIMEOUT(frames, 1, 2000);
        QVERIFY(!host.isVisible());
    }

    void withoutAFrameTheFallbackStillRunsTheCallbackOnce()
    {
        SelvaneEngine::setFrameFallbackMs(50);
        QWidget host;
        host.winId();
        Install install;
        Controller controller(selvane_view_controller_create(800, 600, createEngine(install.project())));
        QVERIFY(selvane_view_embed(controller.view(), static_cast<SelvaneNativeWindow>(host.winId())));
        int frames = 0;
        selvane_engine_set_next_frame_callback(controller.engine(), &countFrame, &frames);
        QTRY_COMPARE(frames, 1);
        selvane_view_controller_force_redraw(controller.ref);
        // Nothing to wait on for what must not happen: a second redraw and twice the fallback period pass.
        QTest::qWait(100);
        QCOMPARE(frames, 1);
    }

    void destroyingTheControllerDropsAPendingCallback()
    {
        SelvaneEngine::setFrameFallbackMs(20);
        Install install;
        int frames = 0;
        {
            Controller controller(selvane_view_controller_create(800, 600, createEngine(install.project())));
            selvane_engine_set_next_frame_callback(controller.engine(), &countFrame, &frames);
        }
        QTest::qWait(100); // five fallback periods with nothing to run
        QCOMPARE(frames, 0);
    }

    void runnerShowsTheApplicationInItsWindow()
    {
        // The real application, on a fresh per-user folder with test settings.
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("SELVANE_ADMIN_PASSWORD", "Adm1n-Test-Password");
        qputenv("SELVANE_RECOVERY_PIN", "2468013");
        Install install(QStringLiteral(APP_LIBRARY));

        RunnerWindow window(install.project());
        QVERIFY(window.open(QStringLiteral("halvora"), QPoint(10, 10), QSize(1280, 720)));
        QVERIFY(!window.isVisible()); // until the first frame
        QTRY_VERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("halvora"));
        QCOMPARE(window.geometry(), QRect(10, 10, 1280, 720));
        QWidget *view = window.view();
        QVERIFY(view);
        QCOMPARE(view->geometry(), window.rect());
        QTRY_VERIFY(window.findChild<QPushButton *>(QStringLiteral("loginButton")));
        // The keyboard is the application's: the user name field has it, also once the window is active.
        auto *username = window.findChild<QLineEdit *>(QStringLiteral("usernameEdit"));
        QVERIFY(username);
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_VERIFY(username->hasFocus());

        window.resize(1000, 700);
        QTRY_COMPARE(view->geometry(), window.rect());

        QPointer<QWidget> root(view);
        window.close();
        QVERIFY(root.isNull()); // closing releases the view controller and the application's root
        QVERIFY(!window.viewController());
    }

    void runnerExitCodes()
    {
        Install missing{QString()};
        QCOMPARE(runHost(missing.dir.path(), {}), 1);

        Install install;
        // Close the window once the engine has shown it; the loop then ends with exit code 0.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("hostWindow") && w->isVisible())
                    w->close();
        });
        closer.start(20);
        QCOMPARE(runHost(install.dir.path(), {QStringLiteral("x")}), 0);
    }
};

QTEST_MAIN(TestQtEngine)
#include "test_qt_engine.moc"
