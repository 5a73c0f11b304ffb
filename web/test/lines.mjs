// Reads a stream (or any source of text chunks) as lines and waits for the
// ones a test expects. Timeouts here only stop a hung test: nothing depends on
// how fast the machine is.
export class Lines {
  constructor() {
    this.lines = [];
    this.partial = "";
    this.waiters = [];
    this.closed = false;
  }

  // Feeds a chunk of text.
  push(text) {
    const parts = (this.partial + text).split("\n");
    this.partial = parts.pop();
    for (const p of parts) this.add(p.replace(/\r$/, ""));
  }

  add(line) {
    this.lines.push(line);
    this.waiters = this.waiters.filter((w) => !w.check());
  }

  close() {
    this.closed = true;
    if (this.partial) this.add(this.partial);
    this.partial = "";
    for (const w of this.waiters) w.fail(new Error("the output ended"));
    this.waiters = [];
  }

  // The first line at or after index `from` that matches re; resolves with
  // {line, index, match}.
  waitFor(re, { from = 0, timeoutMs = 300000 } = {}) {
    return new Promise((resolve, reject) => {
      const w = {
        check: () => {
          for (let i = from; i < this.lines.length; i++) {
            const m = re.exec(this.lines[i]);
            if (m) {
              clearTimeout(w.timer);
              resolve({ line: this.lines[i], index: i, match: m });
              return true;
            }
          }
          return false;
        },
        fail: (e) => {
          clearTimeout(w.timer);
          reject(e);
        },
      };
      if (w.check()) return;
      if (this.closed) return reject(new Error(`the output ended before ${re}`));
      w.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((x) => x !== w);
        reject(new Error(`no line matching ${re} within ${timeoutMs} ms; last lines:\n` +
                         this.lines.slice(-15).join("\n")));
      }, timeoutMs);
      this.waiters.push(w);
    });
  }
}
