// A run as a link: the page's address, "#run=", and the replay file's exact bytes as a
// zlib stream (the browser's CompressionStream('deflate')) in base64url without padding.
// The runner's --link writes the same text. A link is outside input: the text and what
// it inflates to are bounded as the runner bounds them, and the inflation is stopped as
// soon as it would pass its bound, never inflated whole first.
const QmRunLink = (function () {
  const kMarker = '#run=';
  const kMaxChars = 65536;
  const kMaxReplayBytes = 1 << 20;
  const kAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 3) {
      const n = bytes[i] << 16 | (bytes[i + 1] || 0) << 8 | (bytes[i + 2] || 0);
      const left = Math.min(3, bytes.length - i);
      for (let k = 0; k <= left; k += 1) text += kAlphabet[(n >> (18 - 6 * k)) & 63];
    }
    return text;
  }

  // Nothing for a text that is not base64url: another letter, a length no whole bytes
  // give, or bits left over that a writer would have left zero.
  function fromBase64Url(text) {
    if (text.length % 4 === 1) return null;
    const bytes = new Uint8Array(Math.floor(text.length * 3 / 4));
    let bits = 0;
    let count = 0;
    let at = 0;
    for (let i = 0; i < text.length; i += 1) {
      const value = kAlphabet.indexOf(text[i]);
      if (value < 0) return null;
      bits = (bits << 6 | value) & 0xffffff;
      count += 6;
      if (count >= 8) {
        count -= 8;
        bytes[at++] = (bits >> count) & 0xff;
      }
    }
    if ((bits & ((1 << count) - 1)) !== 0) return null;
    return bytes;
  }

  async function readAll(stream) {
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The text after "#run=" for a replay file's bytes; a refusal (Error) when no page would
  // take it.
  async function encode(replayBytes) {
    if (replayBytes.length > kMaxReplayBytes) {
      throw new Error(`the replay is larger than a link may carry (${kMaxReplayBytes >> 20} MiB)`);
    }
    const stream = new Blob([replayBytes]).stream().pipeThrough(new CompressionStream('deflate'));
    const code = toBase64Url(await readAll(stream));
    if (code.length > kMaxChars) {
      throw new Error(`the replay's link would be ${code.length} characters, more than the ` +
                      `${kMaxChars} a link may have`);
    }
    return code;
  }

  // The replay file's bytes from the text after "#run="; a refusal (Error, in one line)
  // for anything that is not a whole, bounded stream.
  async function decode(code) {
    if (code.length === 0) throw new Error('the link carries no run');
    if (code.length > kMaxChars) {
      throw new Error(`the link's run is longer than ${kMaxChars} characters, which no replay's is`);
    }
    const deflated = fromBase64Url(code);
    if (!deflated) throw new Error("the link's run is not base64url");
    const inflater = new DecompressionStream('deflate');
    const writer = inflater.writable.getWriter();
    // The writer's own promises fail with the reader's; the reader says why.
    writer.write(deflated).catch(() => {});
    writer.close().catch(() => {});
    const reader = inflater.readable.getReader();
    const parts = [];
    let total = 0;
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        total += value.length;
        if (total > kMaxReplayBytes) {
          reader.cancel().catch(() => {});
          throw new Error(`the link's run inflates to more than ${kMaxReplayBytes >> 20} MiB, ` +
                          'which no replay is');
        }
        parts.push(value);
      }
    } catch (error) {
      if (error.message.startsWith("the link's run inflates")) throw error;
      if (/junk/i.test(error.message)) throw new Error("the link's run has bytes after its end");
      if (/truncated/i.test(error.message)) throw new Error("the link's run is cut short");
      throw new Error("the link's run is damaged");
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  return {
    marker: kMarker,
    encode,
    decode,
    // The run's code in an address's fragment, or null when the address carries none.
    codeIn(hash) { return hash.startsWith(kMarker) ? hash.slice(kMarker.length) : null; },
  };
})();
