// The overlay server's parsers and checks, each on its own, without a socket.
#include "runtime/overlay/control_endpoint.h"
#include "runtime/overlay/http_head.h"
#include "runtime/overlay/websocket_frames.h"

#include <QTest>

using namespace glimmer::overlay;

namespace {

// A frame as a client sends it: masked with the given key.
QByteArray client_frame(quint8 first, const QByteArray& payload, QByteArray mask = "abcd") {
    QByteArray out;
    out.append(static_cast<char>(first));
    if (payload.size() < 126) {
        out.append(static_cast<char>(0x80 | payload.size()));
    } else {
        out.append(static_cast<char>(0x80 | 126));
        out.append(static_cast<char>(payload.size() >> 8));
        out.append(static_cast<char>(payload.size() & 0xFF));
    }
    out.append(mask);
    for (qsizetype i = 0; i < payload.size(); ++i) {
        out.append(static_cast<char>(payload[i] ^ mask[i % 4]));
    }
    return out;
}

} // namespace

class OverlayPartsTest : public QObject {
    Q_OBJECT
private slots:
    void heads_are_read_only_when_whole_and_well_formed_data();
    void heads_are_read_only_when_whole_and_well_formed();
    void content_length_is_digits_only_data();
    void content_length_is_digits_only();
    void frames_are_read_only_as_a_client_may_send_them_data();
    void frames_are_read_only_as_a_client_may_send_them();
    void control_heads_are_checked_in_order_data();
    void control_heads_are_checked_in_order();
    void control_bodies_are_one_object_or_nothing_data();
    void control_bodies_are_one_object_or_nothing();
    void a_budget_slides_over_the_last_second();
};

void OverlayPartsTest::heads_are_read_only_when_whole_and_well_formed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length"); // -1 incomplete
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("crlf") << QByteArray("GET /overlay/?x=1 HTTP/1.1\r\nHost: a\r\n\r\nrest") << 39
                          << true << QByteArray("/overlay/");
    QTest::newRow("bare lf") << QByteArray("GET / HTTP/1.0\nHost: a\n\n") << 24 << true
                             << QByteArray("/");
    QTest::newRow("not yet whole")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << -1 << false << QByteArray();
    QTest::newRow("no protocol") << QByteArray("GET /\r\n\r\n") << 9 << false << QByteArray();
    QTest::newRow("path not absolute")
        << QByteArray("GET x HTTP/1.1\r\n\r\n") << 18 << false << QByteArray();
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nHost\r\n\r\n") << 24 << false << QByteArray();
    QTest::newRow("bare CR inside a header")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\rX: b\r\n\r\n") << 32 << false << QByteArray();
    QTest::newRow("zero byte in a header")
        << QByteArray("GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n", 29) << 29 << false << QByteArray();
    QTest::newRow("too many headers")
        << QByteArray("GET / HTTP/1.1\r\n") + QByteArray("X: y\r\n").repeated(65) + "\r\n"
        << 408 << false << QByteArray();
}

void OverlayPartsTest::heads_are_read_only_when_whole_and_well_formed() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(bool, parsed);
    QFETCH(QByteArray, path);
    QCOMPARE(head_length(bytes), qsizetype(length));
    RequestHead head;
    QCOMPARE(length > 0 && parse_head(QByteArrayView(bytes).first(length), head), parsed);
    if (parsed) {
        QCOMPARE(head.path, path);
    }
}

void OverlayPartsTest::content_length_is_digits_only_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("length");
    QTest::newRow("digits") << QByteArray("12") << qint64(12);
    QTest::newRow("leading zeros") << QByteArray("0012") << qint64(12);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QTest::newRow("signed") << QByteArray("-1") << qint64(-1);
    QTest::newRow("exponent") << QByteArray("1e3") << qint64(-1);
    QTest::newRow("thirteen digits") << QByteArray("1234567890123") << qint64(-1);
}

void OverlayPartsTest::content_length_is_digits_only() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, length);
    QCOMPARE(content_length(value), length);
}

void OverlayPartsTest::frames_are_read_only_as_a_client_may_send_them_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status"); // FrameRead::Status
    QTest::addColumn<int>("close_code");
    QTest::addColumn<QByteArray>("payload");
    using S = FrameRead::Status;
    QTest::newRow("masked text") << client_frame(0x81, "hello") << int(S::frame) << 0
                                 << QByteArray("hello");
    QTest::newRow("sixteen-bit length")
        << client_frame(0x82, QByteArray(300, 'x')) << int(S::frame) << 0 << QByteArray(300, 'x');
    QTest::newRow("one byte") << QByteArray("\x81") << int(S::incomplete) << 0 << QByteArray();
    QTest::newRow("payload still coming")
        << client_frame(0x81, "hello").chopped(2) << int(S::incomplete) << 0 << QByteArray();
    QTest::newRow("unmasked") << QByteArray("\x81\x02hi", 4) << int(S::fault)
                              << int(close_protocol_error) << QByteArray();
    QTest::newRow("reserved bits")
        << client_frame(0xC1, "x") << int(S::fault) << int(close_protocol_error) << QByteArray();
    QTest::newRow("unknown opcode")
        << client_frame(0x83, "x") << int(S::fault) << int(close_protocol_error) << QByteArray();
    QTest::newRow("fragmented ping")
        << client_frame(0x09, "x") << int(S::fault) << int(close_protocol_error) << QByteArray();
    QTest::newRow("long ping") << client_frame(0x89, QByteArray(126, 'x')) << int(S::fault)
                               << int(close_protocol_error) << QByteArray();
    QTest::newRow("too big") << client_frame(0x82, QByteArray(5000, 'x')) << int(S::fault)
                             << int(close_too_big) << QByteArray();
}

void OverlayPartsTest::frames_are_read_only_as_a_client_may_send_them() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, close_code);
    QFETCH(QByteArray, payload);
    const FrameRead read = read_frame(bytes, 4096);
    QCOMPARE(int(read.status), status);
    QCOMPARE(int(read.close_code), close_code);
    QCOMPARE(read.payload, payload);
    if (read.status == FrameRead::Status::frame) {
        QCOMPARE(read.wire_bytes, bytes.size());
    }
}

void OverlayPartsTest::control_heads_are_checked_in_order_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<bool>("stranger");
    const QByteArray token = "0123456789abcdef0123456789abcdef";
    const QByteArray start = "POST /api/control/tally/add HTTP/1.1\r\nHost: 127.0.0.1:9\r\n";
    const QByteArray bearer = "Authorization: Bearer " + token + "\r\n";
    QTest::newRow("let through") << start + bearer + "Content-Length: 2\r\n\r\n" << 0 << false;
    QTest::newRow("a GET") << QByteArray("GET /api/control/tally/add HTTP/1.1\r\n\r\n") << 405
                           << false;
    QTest::newRow("another host") << QByteArray(
                                         "POST /api/control/a/b HTTP/1.1\r\nHost: evil:9\r\n") +
                                         bearer + "\r\n"
                                  << 421 << true;
    QTest::newRow("a web page") << start + bearer + "Origin: https://x.example\r\n\r\n"
                                << 403 << true;
    QTest::newRow("no token") << start + "\r\n" << 401 << true;
    QTest::newRow("a token one digit off")
        << start + "Authorization: Bearer 0123456789abcdef0123456789abcdee\r\n\r\n"
        << 401 << true;
    QTest::newRow("chunked") << start + bearer + "Transfer-Encoding: chunked\r\n\r\n"
                             << 400 << false;
    QTest::newRow("a length that is no number") << start + bearer + "Content-Length: x\r\n\r\n"
                                                << 400 << false;
    QTest::newRow("a big body") << start + bearer + "Content-Length: 4097\r\n\r\n" << 413 << false;
    QTest::newRow("no action") << QByteArray(
                                      "POST /api/control/tally HTTP/1.1\r\nHost: 127.0.0.1:9\r\n") +
                                      bearer + "\r\n"
                               << 404 << false;
}

void OverlayPartsTest::control_heads_are_checked_in_order() {
    QFETCH(QByteArray, head);
    QFETCH(int, refusal);
    QFETCH(bool, stranger);
    RequestHead read;
    QVERIFY(parse_head(head, read));
    const ControlCheck check = check_control_head(read, "0123456789abcdef0123456789abcdef", 9);
    QCOMPARE(check.refusal, refusal);
    QCOMPARE(check.stranger, stranger);
    if (refusal == 0) {
        QCOMPARE(check.game + '/' + check.action, QByteArray("tally/add"));
        QCOMPARE(check.body_bytes, qint64(2));
    }
}

void OverlayPartsTest::control_bodies_are_one_object_or_nothing_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << QByteArray("  ") << true;
    QTest::newRow("object") << QByteArray(R"( {"player":1} )") << true;
    QTest::newRow("array") << QByteArray("[1]") << false;
    QTest::newRow("torn") << QByteArray("{") << false;
    QTest::newRow("a form") << QByteArray("player=1") << false;
}

void OverlayPartsTest::control_bodies_are_one_object_or_nothing() {
    QFETCH(QByteArray, body);
    QFETCH(bool, taken);
    QCOMPARE(control_body(body).has_value(), taken);
}

void OverlayPartsTest::a_budget_slides_over_the_last_second() {
    SlidingBudget budget(2);
    QVERIFY(budget.take(0));
    QVERIFY(budget.take(500));
    QVERIFY(!budget.take(999));
    QVERIFY(budget.take(1000)); // the first left the window
    QVERIFY(!budget.take(1400));
    QVERIFY(budget.take(1500));
}

QTEST_GUILESS_MAIN(OverlayPartsTest)
#include "tst_overlay_parts.moc"
