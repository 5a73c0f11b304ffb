// What the page keeps in the browser: the settings in localStorage, the
// user's book and tablebase files in IndexedDB (they may be large).
const SETTINGS_KEY = "corvanite-settings";

export function loadSettings(defaults) {
  try {
    return { ...defaults, ...JSON.parse(localStorage.getItem(SETTINGS_KEY) || "{}") };
  } catch {
    return { ...defaults };
  }
}

export function saveSettings(settings) {
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // A browser without storage forgets them at the next visit.
  }
}

function openDb() {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open("corvanite", 1);
    req.onupgradeneeded = () => req.result.createObjectStore("files");
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

async function withStore(mode, fn) {
  const db = await openDb();
  return new Promise((resolve, reject) => {
    const tx = db.transaction("files", mode);
    const result = fn(tx.objectStore("files"));
    tx.oncomplete = () => {
      db.close();
      resolve(result && "result" in result ? result.result : undefined);
    };
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
  });
}

// Stores a file's bytes under key ("book", or "syzygy/NAME").
export async function putFile(key, name, bytes) {
  await withStore("readwrite", (s) => s.put({ name, bytes }, key));
}

export async function deleteFiles(prefix) {
  const keys = await listKeys();
  await withStore("readwrite", (s) => keys.filter((k) => k.startsWith(prefix)).forEach((k) => s.delete(k)));
}

export async function listKeys() {
  try {
    return (await withStore("readonly", (s) => s.getAllKeys())) || [];
  } catch {
    return [];
  }
}

export async function getFile(key) {
  try {
    return await withStore("readonly", (s) => s.get(key));
  } catch {
    return undefined;
  }
}
