import WebSocket from 'ws';

export interface CdpTarget {
  id: string;
  type: string;
  url: string;
  webSocketDebuggerUrl: string;
}

/** How long the engine may take to answer one message, or to open a page's connection. */
const PATIENCE_MS = 15_000;

/** The pages the web engine offers on its remote-debugging port. The engine answers the list on
 * its UI thread: one held elsewhere fails the call after `patienceMs` rather than never. */
export async function listTargets(port: number, patienceMs = PATIENCE_MS): Promise<CdpTarget[]> {
  const response = await fetch(`http://127.0.0.1:${port}/json/list`, { signal: AbortSignal.timeout(patienceMs) }).catch((error: Error) => {
    throw new Error(`the engine did not list its pages within ${patienceMs} ms: ${error.message}`);
  });
  return ((await response.json()) as CdpTarget[]).filter((target) => target.type === 'page');
}

/** Which window's page `url` is, as failures name it: "main", "tray" or "spotlight". */
export function surfaceOf(url: string): string {
  return /[?&]surface=([a-z]+)/.exec(url)?.[1] ?? 'main';
}

/** A function's text on one line, cut to what a failure needs to name it. */
function shortened(text: string): string {
  const line = text.replace(/\s+/g, ' ');
  return line.length > 100 ? `${line.slice(0, 100)}…` : line;
}

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

/**
 * One page driven with plain DevTools protocol messages. The engine is too old for the browser
 * automation libraries, whose connection asks for browser contexts it does not have.
 */
export class CdpPage {
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();
  readonly exceptions: string[] = [];

  /** Which window's page this is, as failures name it: "main", "tray" or "spotlight". */
  readonly name: string;

  private constructor(
    private readonly socket: WebSocket,
    url: string,
  ) {
    this.name = surfaceOf(url);
    socket.on('message', (data) => {
      const message = JSON.parse(String(data)) as {
        id?: number;
        result?: unknown;
        error?: { message: string };
        method?: string;
        params?: { exceptionDetails?: { text: string; exception?: { description?: string } } };
      };
      if (message.id !== undefined) {
        const waiting = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) waiting?.reject(new Error(message.error.message));
        else waiting?.resolve(message.result);
      } else if (message.method === 'Runtime.exceptionThrown') {
        const details = message.params?.exceptionDetails;
        this.exceptions.push(details?.exception?.description ?? details?.text ?? 'exception');
      }
    });
    socket.on('close', () => {
      for (const waiting of this.pending.values()) waiting.reject(new Error(`the ${this.name} page's connection closed`));
      this.pending.clear();
    });
  }

  static async open(target: CdpTarget): Promise<CdpPage> {
    const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => {
        socket.terminate();
        reject(new Error(`the ${surfaceOf(target.url)} page's debugging connection did not open within ${PATIENCE_MS} ms`));
      }, PATIENCE_MS);
      socket.once('open', () => {
        clearTimeout(timer);
        resolve();
      });
      socket.once('error', (error) => {
        clearTimeout(timer);
        reject(new Error(`the ${surfaceOf(target.url)} page's debugging connection failed: ${error.message}`));
      });
    });
    const page = new CdpPage(socket, target.url);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    return page;
  }

  /** Sends one message; a page that does not answer within `patienceMs` fails the call with the
   * page's and the message's names, rather than leaving the test to its own timeout with nothing
   * said. */
  send<T = unknown>(method: string, params: Record<string, unknown> = {}, patienceMs = PATIENCE_MS, what = method): Promise<T> {
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`the ${this.name} page did not answer ${what} within ${patienceMs} ms`));
      }, patienceMs);
      const settle = <V>(then: (value: V) => void) => (value: V) => {
        clearTimeout(timer);
        then(value);
      };
      this.pending.set(id, { resolve: settle(resolve as (value: unknown) => void), reject: settle(reject) });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  /** Calls `fn(arg)` in the page and answers its (awaited) result as JSON. */
  async call<A, R>(fn: (arg: A) => R | Promise<R>, arg?: A): Promise<R> {
    const expression = `(${fn.toString()})(${JSON.stringify(arg ?? null)})`;
    const answer = await this.send<{
      result: { value?: R };
      exceptionDetails?: { text: string; exception?: { description?: string } };
    }>('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, PATIENCE_MS, `Runtime.evaluate of ${shortened(fn.toString())}`);
    if (answer.exceptionDetails) {
      throw new Error(answer.exceptionDetails.exception?.description ?? answer.exceptionDetails.text);
    }
    return answer.result.value as R;
  }

  /** Asks `fn(arg)` again until it answers true. */
  async waitFor<A>(fn: (arg: A) => boolean, arg?: A, attempts = 200): Promise<void> {
    for (let i = 0; i < attempts; i++) {
      if (await this.call(fn, arg)) return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error(`the ${this.name} page never satisfied ${fn.toString()}`);
  }

  /** The text of a resource the page loaded, as the engine received it. */
  async resourceText(url: string): Promise<string> {
    const { frameTree } = await this.send<{ frameTree: { frame: { id: string } } }>('Page.getResourceTree');
    const { content, base64Encoded } = await this.send<{ content: string; base64Encoded: boolean }>(
      'Page.getResourceContent',
      { frameId: frameTree.frame.id, url },
    );
    return base64Encoded ? Buffer.from(content, 'base64').toString('utf8') : content;
  }

  async screenshot(): Promise<Buffer> {
    const { data } = await this.send<{ data: string }>('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  close(): void {
    this.socket.close();
  }
}
