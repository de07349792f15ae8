// A fuzz target as a plain test, with the normal compiler: every file of the corpus folders (by default the
// target's own corpus) and the built-in deep answers run once through the target, each within a few
// seconds. Usage: <target> [folder or file ...]

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

// An input that takes longer than this is a hang, as libFuzzer's -timeout sees it.
constexpr qint64 kHangMs = 5000;

QByteArray nested(const char *open, const char *inner, const char *close, int levels)
{
    QByteArray text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    QStringList places;
    for (int i = 1; i < argc; ++i)
        places << QString::fromLocal8Bit(argv[i]);
    if (places.isEmpty())
        places << QStringLiteral(FUZZ_CORPUS);

    QList<std::pair<QString, QByteArray>> inputs;
    for (const QString &place : places) {
        const QFileInfo info(place);
        QStringList files;
        if (info.isDir()) {
            for (const QFileInfo &f : QDir(place).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        } else {
            files << place;
        }
        for (const QString &file : files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 1;
            }
            inputs.append({file, f.readAll()});
        }
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "no corpus inputs in %s\n", qPrintable(places.join(u' ')));
        return 1;
    }
    // Deeper than anything worth keeping in the repository: 100,000 levels, bare and inside the members the
    // readers look into.
    constexpr int kDeep = 100000;
    inputs.append({QStringLiteral("(deep arrays)"), nested("[", "1", "]", kDeep)});
    inputs.append({QStringLiteral("(deep objects)"), nested("{\"a\":", "1", "}", kDeep)});
    inputs.append({QStringLiteral("(deep data member)"), "{\"data\":" + nested("[", "{}", "]", kDeep) + "}"});
    inputs.append({QStringLiteral("(deep record items)"),
                   "[{\"transaction\":{\"transaction_CODE\":\"HI0101000001\"},\"items\":" +
                       nested("{\"x\":", "{}", "}", kDeep) + "}]"});
    inputs.append(
        {QStringLiteral("(deep sign-in data)"),
         "{\"status\":\"success\",\"data\":" + nested("{\"admin_id\":", "\"1\"", "}", kDeep) + "}"});

    int slow = 0;
    qint64 slowest = 0;
    for (const auto &[name, bytes] : inputs) {
        QElapsedTimer clock;
        clock.start();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                               size_t(bytes.size()));
        const qint64 ms = clock.elapsed();
        slowest = std::max(slowest, ms);
        if (ms > kHangMs) {
            std::fprintf(stderr, "hang: %s took %lld ms\n", qPrintable(name), static_cast<long long>(ms));
            ++slow;
        }
    }
    std::printf("%lld inputs, slowest %lld ms\n", static_cast<long long>(inputs.size()),
                static_cast<long long>(slowest));
    return slow == 0 ? 0 : 1;
}
