import type {
  Project,
  ProjectActive,
  ProjectActiveRequest,
  ProjectCreateRequest,
  ProjectFile,
  ProjectFileSaveRequest,
  ProjectFilesResponse,
  ProjectListResponse,
  ProjectSpec,
  ProjectSpecSaveRequest,
} from '../api';
import type { FakeState } from './state';

export const DEMO_PROJECTS: readonly Project[] = [
  {
    id: 'proj-demo',
    name: 'Demo Spec',
    path: '/tmp/tovi-projects/Demo_Spec',
    createdAt: '2026-07-07T09:00:00Z',
  },
  {
    id: 'proj-clean-core',
    name: 'Clean Core RFC',
    path: '/tmp/tovi-projects/Clean_Core_RFC',
    createdAt: '2026-07-09T12:30:00Z',
  },
];

export const DEMO_SPEC =
  [
    '# Demo Spec',
    '',
    '> Living specification. The spec leads, code follows.',
    '',
    '## Overview',
    "A demonstration project for tovi's Build mode.",
    '',
    '## Goals',
    '- Show the spec-driven loop end to end',
    '',
    '## Open questions',
    '- Which SAP system is the target?',
  ].join('\n') + '\n';

const SPEC_PATH = 'spec/spec.md';

export function listProjects(): ProjectListResponse {
  return { projects: DEMO_PROJECTS.map((p) => ({ ...p })) };
}

export function createProject(req: ProjectCreateRequest): Project {
  const name = (req.name ?? '').trim() || 'Untitled';
  return {
    id: 'proj-demo',
    name,
    path: `/tmp/tovi-projects/${name.replace(/\s+/g, '_')}`,
    createdAt: '2026-07-07T09:00:00Z',
  };
}

export function getProjectSpec(projectId: string): ProjectSpec {
  return { projectId, path: SPEC_PATH, content: DEMO_SPEC };
}

export function saveProjectSpec(req: ProjectSpecSaveRequest): ProjectSpec {
  return { projectId: req.projectId, path: SPEC_PATH, content: req.content };
}

export function listProjectFiles(projectId: string): ProjectFilesResponse {
  return {
    projectId,
    files: [
      { path: SPEC_PATH, size: 229 },
      { path: 'README.md', size: 120 },
    ],
  };
}

export function readProjectFile(projectId: string, path: string): ProjectFile {
  return { projectId, path, content: path === SPEC_PATH ? DEMO_SPEC : `// ${path}\n` };
}

export function saveProjectFile(req: ProjectFileSaveRequest): ProjectFile {
  return { projectId: req.projectId, path: req.path, content: req.content };
}

export function getActiveProject(s: FakeState, chatId: string): ProjectActive {
  const projectId = s.chatProject.get(chatId);
  return projectId === undefined ? { chatId } : { chatId, projectId };
}

export function setActiveProject(s: FakeState, req: ProjectActiveRequest): ProjectActive {
  if (req.projectId) s.chatProject.set(req.chatId, req.projectId);
  else s.chatProject.delete(req.chatId);
  return { chatId: req.chatId, projectId: req.projectId };
}
