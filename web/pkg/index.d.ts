/** Why the engine could not start, or why it ended. */
export class EngineError extends Error {
  kind: "isolation" | "memory" | "abort" | "load" | "timeout" | "exit";
}

export interface StartOptions {
  /** The text of corvanite.ini; by default the settings shipped with the engine. */
  ini?: string;
  /** Files put into the engine's file system, by path: a book, Syzygy tables. */
  files?: Record<string, Uint8Array>;
  /** The engine's memory in bytes; by default sized from the settings. */
  memoryBytes?: number;
  /** The command line: ["bench"] runs the benchmark, prints its lines and ends. */
  arguments?: string[];
  /** Where corvanite-host.js is served from; by default beside this module. */
  hostUrl?: string | URL;
}

/** A running engine: UCI lines in by send(), out through onLine(). */
export class Engine {
  /** False once the engine has ended. */
  readonly running: boolean;
  /** Resolves when the engine ends: its exit status, or the error that ended it. */
  readonly exited: Promise<{ code: number | null; error: EngineError | null }>;
  /** Sends one line, such as "uci" or "go movetime 1000". */
  send(line: string): void;
  /** Calls listener with every line the engine prints; returns a function that removes it. */
  onLine(listener: (line: string) => void): () => void;
  /** The next line equal to match (a string), matching it (a RegExp) or passing it (a function). */
  waitFor(match: string | RegExp | ((line: string) => boolean), timeoutMs?: number): Promise<string>;
  /** Sends "quit" and resolves with the exit status. */
  quit(): Promise<number | null>;
  /** Ends the engine at once. */
  terminate(): void;
}

/** Starts corvanite in a worker; resolves when it is ready for its first line. */
export function startEngine(options?: StartOptions): Promise<Engine>;
