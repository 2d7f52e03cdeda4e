// The page's side of the render worker: one request in flight at a time. A newer render ends
// the worker running an older one and starts a fresh worker (the compiled module is kept), so a
// stale result never arrives and the engine never works on a picture nobody waits for.
export class RenderClient {
  constructor(wasmUrl) {
    // Streaming compilation needs the server to say application/wasm; any static server will do.
    this.wasmModule = WebAssembly.compileStreaming(fetch(wasmUrl))
      .catch(() => fetch(wasmUrl).then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
    this.worker = null;
    this.pending = null;  // {id, resolve, reject, onProgress}
    this.nextId = 1;
  }

  // Asks the worker for `kind` ('describe' or 'render'); resolves with its result, rejects with
  // an Error (`outOfMemory` set when memory ran out) or with a CancelledRender.
  async request(kind, payload = {}, { onProgress = null, transfer = [] } = {}) {
    const wasmModule = await this.wasmModule;
    this.cancel();
    if (!this.worker) this.worker = this.startWorker();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending = { id, resolve, reject, onProgress };
      this.worker.postMessage({ ...payload, kind, id, wasmModule }, transfer);
    });
  }

  // Ends the render in flight, if any.
  cancel() {
    if (!this.pending) return;
    this.worker.terminate();
    this.worker = null;
    const { reject } = this.pending;
    this.pending = null;
    reject(new CancelledRender());
  }

  startWorker() {
    const worker = new Worker(new URL('./render_worker.js', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data }) => {
      const pending = this.pending;
      if (!pending || data.id !== pending.id) return;
      if ('progress' in data) {
        if (pending.onProgress) pending.onProgress(data.progress);
        return;
      }
      this.pending = null;
      if (data.error) {
        // Memory a wasm instance has grown to is never given back: start afresh next time.
        if (data.outOfMemory) {
          this.worker.terminate();
          this.worker = null;
        }
        pending.reject(Object.assign(new Error(data.error), { outOfMemory: data.outOfMemory }));
      } else {
        pending.resolve(data.result);
      }
    };
    worker.onerror = (event) => {
      const pending = this.pending;
      this.pending = null;
      this.worker.terminate();
      this.worker = null;
      if (pending) pending.reject(new Error(event.message || 'the render worker failed'));
    };
    return worker;
  }
}

export class CancelledRender extends Error {
  constructor() {
    super('cancelled by a newer render');
  }
}
