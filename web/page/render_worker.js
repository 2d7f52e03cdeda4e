// The render worker: holds one instance of the WebAssembly engine and answers one request at a
// time, posting the engine's own progress reports on the way. The page ends a worker whose
// render is no longer wanted and starts a fresh one, so nothing here has to look for cancels.
import createSmeartrace from './smeartrace_playground.js';

let engine = null;

async function Engine(wasmModule) {
  if (engine) return engine;
  engine = await createSmeartrace({
    // The page compiles the module once and hands it to every worker it starts.
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule));
      return {};
    },
  });
  return engine;
}

// Copies `bytes` into the engine's memory; 0 when the memory cannot grow that far.
function Allocate(m, byteLength) {
  return byteLength > 0 ? m._malloc(byteLength) >>> 0 : 0;
}

class OutOfMemory extends Error {}

function WithBuffers(m, sizes, work) {
  const pointers = [];
  try {
    for (const size of sizes) {
      const p = Allocate(m, size);
      if (!p) throw new OutOfMemory();
      pointers.push(p);
    }
    return work(...pointers);
  } finally {
    for (const p of pointers) m._free(p);
  }
}

function CheckStatus(m, status) {
  if (status === 1) throw new OutOfMemory();
  if (status !== 0) throw new Error(m.UTF8ToString(m._smeartrace_last_error()));
}

const handlers = {
  // The declared controls, the Reverse control's index, and the built-in demo with its controls.
  describe(m) {
    const controls = JSON.parse(m.UTF8ToString(m._smeartrace_controls_json()));
    const demoControls = JSON.parse(m.UTF8ToString(m._smeartrace_demo_controls_json()));
    const width = m._smeartrace_demo_width(), height = m._smeartrace_demo_height();
    const demo = WithBuffers(m, [width * height * 4], (out) => {
      CheckStatus(m, m._smeartrace_demo_picture(out));
      return m.HEAPU8.slice(out, out + width * height * 4);
    });
    // The demo path's vertices, six doubles each (the path-data library's reading of it).
    const kMostVertices = 1024;
    const path = WithBuffers(m, [kMostVertices * 48], (out) => {
      const count = m._smeartrace_demo_path(out, kMostVertices);
      if (count < 0 || count > kMostVertices) throw new Error(m.UTF8ToString(m._smeartrace_last_error()));
      return new Float64Array(m.HEAPU8.slice(out, out + count * 48).buffer);
    });
    return {
      result: {
        controls,
        reverseControl: m._smeartrace_reverse_control(),
        demo: { width, height, rgba: demo, path, controls: demoControls },
      },
      transfer: [demo.buffer],
    };
  },

  // One render: {rgba, width, height, vertices (Float64Array, six per vertex), values
  // (Float64Array by parameter index), field (also draw the direction field)}.
  render(m, request) {
    const { rgba, width, height, vertices, values } = request;
    const bytes = width * height * 4;
    return WithBuffers(m, [bytes, bytes, Math.max(vertices.byteLength, 8), values.byteLength],
      (input, output, vertexPtr, valuePtr) => {
        m.HEAPU8.set(rgba, input);
        m.HEAPU8.set(new Uint8Array(vertices.buffer, vertices.byteOffset, vertices.byteLength), vertexPtr);
        m.HEAPU8.set(new Uint8Array(values.buffer, values.byteOffset, values.byteLength), valuePtr);
        const count = vertices.length / 6;
        m.onProgress = (current, total) => postMessage({ id: request.id, progress: current / total });
        CheckStatus(m, m._smeartrace_render(input, width, height, vertexPtr, count, valuePtr, values.length, output));
        const out = m.HEAPU8.slice(output, output + bytes);
        let field = null;
        if (request.field) {
          CheckStatus(m, m._smeartrace_field_preview(width, height, vertexPtr, count, valuePtr, values.length, output));
          field = m.HEAPU8.slice(output, output + bytes);
        }
        return { result: { rgba: out, field }, transfer: field ? [out.buffer, field.buffer] : [out.buffer] };
      });
  },
};

onmessage = async ({ data }) => {
  try {
    const m = await Engine(data.wasmModule);
    const { result, transfer } = handlers[data.kind](m, data);
    postMessage({ id: data.id, result }, transfer);
  } catch (e) {
    const outOfMemory = e instanceof OutOfMemory || e instanceof RangeError;
    postMessage({ id: data.id, error: outOfMemory ? 'out of memory' : String(e.message || e), outOfMemory });
  }
};
