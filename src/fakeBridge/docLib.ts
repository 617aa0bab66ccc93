import type { DocLibDocument, DocLibSearchHit, DocLibStatus } from '../api';

export function demoLibrary(load: number): DocLibDocument[] {
  return [
    {
      id: 'doc_demo1',
      name: 'glossary.md',
      kind: 'markdown',
      bytes: 320,
      sha256: 'demo1',
      chunks: 3,
      status: 'ready',
      ingestedAt: load,
    },
    {
      id: 'doc_demo2',
      name: 'architecture-review.pdf',
      kind: 'pdf',
      bytes: 48211,
      sha256: 'demo2',
      chunks: 12,
      status: 'ready',
      ingestedAt: load - 1000,
    },
  ];
}

/** Echoes an upload as ingested; the library itself does not change. */
export function doclibUpload(file: File): DocLibDocument {
  return {
    id: 'doc_new',
    name: file.name,
    kind: 'text',
    bytes: file.size,
    sha256: 'new',
    chunks: 1,
    status: 'ready',
    ingestedAt: Date.now(),
  };
}

export function doclibGet(load: number, id: string): DocLibDocument {
  const docs = demoLibrary(load);
  return docs.find((d) => d.id === id) ?? (docs[0] as DocLibDocument);
}

export function doclibSearch(query: string): DocLibSearchHit[] {
  return [
    {
      docId: 'doc_demo1',
      docName: 'glossary.md',
      title: 'glossary.md (1)',
      body: `…${query}…`,
      distance: 0.2,
      sourceUri: 'doclib://doc_demo1',
    },
  ];
}

export function doclibStatus(): DocLibStatus {
  return { available: true, backend: 'sqlite-vec', documents: 2, chunks: 15, staleChunks: 0 };
}
