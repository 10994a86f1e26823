#pragma once

#include <QtGlobal>

class QNetworkReply;
class QNetworkRequest;

// Keeps what Qt holds of a reply bounded by what the program has read, whatever the server sends.
// Qt's network thread reads a reply as fast as the network gives it and queues every piece for
// the program's thread; a server that never ends its body (a chunked reply that goes on for ever)
// fills memory faster than a busy window takes it, and Qt compresses its progress signals
// meanwhile, so a cap counted from them comes too late. With a read buffer, Qt stops reading the
// connection over HTTP/1.1 until the program has taken the bytes; its HTTP/2 ignores the buffer
// and grants the server a window of gigabytes, so these requests speak HTTP/1.1 only.
//
// The buffer, and an abort, reach the network thread as queued calls, which it takes only between
// two turns of its read loop. Without a proxy Qt reads an unbuffered socket in that loop until the
// socket is empty, which a fast server never lets it be: a buffer that had not arrived before the
// body never would, nor would the abort. Through a proxy Qt reads a buffered socket, whose loop
// ends after a buffer's worth; and as Qt hands the buffer only to a request already started, a
// reply limited here has it set again wherever Qt starts its request later (a request with a body,
// each redirect). What Qt holds of a reply's status line, head and chunk framing is bounded by
// nothing: HttpClient, which fetches what remote servers size, runs over libcurl instead.
//
// A caller that ends the reply early (a cap, a time-out, its owner gone) aborts it: the network
// thread then drops the connection and what it held.
namespace ReplyFlow {

// The most Qt holds unread for the program, per reply.
inline constexpr qint64 readBufferBytes = 256 * 1024;

// Before the request is sent.
void limit(QNetworkRequest& request);
// Right after the reply was made, before the event loop runs again.
void limit(QNetworkReply& reply);

}  // namespace ReplyFlow
