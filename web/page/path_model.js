// The mask path the page edits: vertices with absolute Bezier handles, open or closed, and its
// files. The engine and the renderer's .json take the same list: a closed path repeats its first
// vertex at the end, so the closing segment is an ordinary one.

// {x, y, inX, inY, outX, outY}: a corner vertex has both handles on itself.
export function Corner(x, y) {
  return { x, y, inX: x, inY: y, outX: x, outY: y };
}

export class MaskPath {
  constructor(vertices = [], closed = false) {
    this.vertices = vertices;
    this.closed = closed;
  }

  // From six doubles per vertex in the engine's field order (an open path).
  static fromEngineArray(array) {
    const vertices = [];
    for (let i = 0; i + 6 <= array.length; i += 6) {
      const [x, y, inX, inY, outX, outY] = array.subarray(i, i + 6);
      vertices.push({ x, y, inX, inY, outX, outY });
    }
    return new MaskPath(vertices, false);
  }

  clone() {
    return new MaskPath(this.vertices.map((v) => ({ ...v })), this.closed);
  }

  // Segments the engine will see.
  get segmentCount() {
    const n = this.vertices.length;
    return n < 2 ? 0 : this.closed ? n : n - 1;
  }

  // The vertex list as the module receives it from a host.
  engineVertices() {
    const list = this.vertices.slice();
    if (this.closed && list.length >= 2) list.push(list[0]);
    return list;
  }

  // Six doubles per vertex, in the engine's field order.
  engineArray() {
    const list = this.engineVertices();
    const array = new Float64Array(list.length * 6);
    list.forEach((v, i) => array.set([v.x, v.y, v.inX, v.inY, v.outX, v.outY], i * 6));
    return array;
  }

  // Same path, run the other way: vertex order and each vertex's handles swap.
  reversed() {
    const vertices = this.vertices.slice().reverse().map((v) => ({ ...v, inX: v.outX, inY: v.outY, outX: v.inX, outY: v.inY }));
    return new MaskPath(vertices, this.closed);
  }

  // {x, y, tangent: [dx, dy]} at the middle of each segment, for the direction arrows.
  segmentMidpoints() {
    const list = this.engineVertices();
    const points = [];
    for (let i = 0; i + 1 < list.length; ++i) {
      const a = list[i], b = list[i + 1];
      const p = [[a.x, a.y], [a.outX, a.outY], [b.inX, b.inY], [b.x, b.y]];
      const at = (k) => 0.125 * (p[0][k] + 3 * p[1][k] + 3 * p[2][k] + p[3][k]);
      let dx = 0.75 * (p[2][0] + p[3][0] - p[0][0] - p[1][0]);
      let dy = 0.75 * (p[2][1] + p[3][1] - p[0][1] - p[1][1]);
      if (dx === 0 && dy === 0) [dx, dy] = [p[3][0] - p[0][0], p[3][1] - p[0][1]];
      points.push({ x: at(0), y: at(1), tangent: [dx, dy] });
    }
    return points;
  }

  // The renderer's .json: the engine's list with the handles as absolute positions. `closed`
  // lets the page open the file as it was drawn; the renderer ignores it.
  toJson() {
    const vertices = this.engineVertices().map((v) => ({
      x: v.x, y: v.y, tan_in_x: v.inX, tan_in_y: v.inY, tan_out_x: v.outX, tan_out_y: v.outY,
    }));
    return JSON.stringify({ vertices, closed: this.closed }, null, 1) + '\n';
  }

  // SVG path data with one cubic per segment, then Z for a closed path.
  toPathData() {
    const list = this.engineVertices();
    if (list.length === 0) return '';
    const parts = [`M ${list[0].x} ${list[0].y}`];
    for (let i = 1; i < list.length; ++i) {
      const a = list[i - 1], b = list[i];
      parts.push(`C ${a.outX} ${a.outY} ${b.inX} ${b.inY} ${b.x} ${b.y}`);
    }
    if (this.closed) parts.push('Z');
    return parts.join(' ');
  }

  // A document the renderer reads with --path FILE.svg: user units are image pixels.
  toSvg(width, height) {
    return `<?xml version="1.0" encoding="UTF-8"?>\n` +
      `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">\n` +
      `  <path id="mask" fill="none" stroke="black" d="${this.toPathData()}"/>\n</svg>\n`;
  }
}

// Reads the renderer's .json path. Throws an Error saying what is wrong.
export function ParseJsonPath(text) {
  let document;
  try {
    document = JSON.parse(text);
  } catch {
    throw new Error('not a JSON document');
  }
  if (!document || !Array.isArray(document.vertices)) throw new Error('expected an object with a "vertices" array');
  // As the renderer reads it: a handle left out (both its numbers) lies on its vertex.
  const vertices = document.vertices.map((entry, i) => {
    const number = (key) => {
      if (typeof entry?.[key] !== 'number' || !Number.isFinite(entry[key])) {
        throw new Error(`vertex ${i} has no number "${key}"`);
      }
      return entry[key];
    };
    const x = number('x'), y = number('y');
    const handle = (kx, ky) => (!(kx in entry) && !(ky in entry) ? [x, y] : [number(kx), number(ky)]);
    const [inX, inY] = handle('tan_in_x', 'tan_in_y');
    const [outX, outY] = handle('tan_out_x', 'tan_out_y');
    return { x, y, inX, inY, outX, outY };
  });
  const closed = document.closed === true && vertices.length >= 3 &&
    vertices[0].x === vertices.at(-1).x && vertices[0].y === vertices.at(-1).y;
  if (closed) {
    // The repeated first vertex carries the closing segment's incoming handle.
    const last = vertices.pop();
    vertices[0] = { ...vertices[0], inX: last.inX, inY: last.inY };
  }
  return new MaskPath(vertices, closed);
}

