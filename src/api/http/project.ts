import type { BriefClient, ProjectClient } from '../client';
import type {
  BriefSession,
  BriefSpecView,
  Project,
  ProjectActive,
  ProjectFile,
  ProjectFilesResponse,
  ProjectListResponse,
  ProjectSpec,
} from '../types';
import { BriefError, ProjectError } from '../errors';
import { type Core, type Failure, requestJSON, requestVoid } from './core';

const project = (label: string, bridgeText = true): Failure => ({
  label,
  bridgeText,
  as: ProjectError,
});
const brief = (label: string): Failure => ({ label, bridgeText: true, as: BriefError });

export function projectSurface(core: Core): ProjectClient {
  return {
    listProjects: () =>
      requestJSON<ProjectListResponse>(
        core,
        'GET',
        '/api/project/list',
        project('project list', false),
      ),
    createProject: (req) =>
      requestJSON<Project>(core, 'POST', '/api/project/create', project('project create'), {
        json: req,
      }),
    getProjectSpec: (projectId) =>
      requestJSON<ProjectSpec>(core, 'GET', '/api/project/spec', project('project spec'), {
        query: { projectId },
      }),
    saveProjectSpec: (req) =>
      requestJSON<ProjectSpec>(core, 'PUT', '/api/project/spec', project('project spec save'), {
        json: req,
      }),
    listProjectFiles: (projectId) =>
      requestJSON<ProjectFilesResponse>(
        core,
        'GET',
        '/api/project/files',
        project('project files'),
        { query: { projectId } },
      ),
    readProjectFile: (projectId, path) =>
      requestJSON<ProjectFile>(core, 'GET', '/api/project/file', project('project file'), {
        query: { projectId, path },
      }),
    saveProjectFile: (req) =>
      requestJSON<ProjectFile>(core, 'PUT', '/api/project/file', project('project file save'), {
        json: req,
      }),
    revealProject: (projectId) =>
      requestVoid(core, 'POST', '/api/project/reveal', project('project reveal'), {
        json: { projectId },
      }),
    getActiveProject: (chatId) =>
      requestJSON<ProjectActive>(
        core,
        'GET',
        '/api/project/active',
        project('project active', false),
        { query: { chatId } },
      ),
    setActiveProject: (req) =>
      requestJSON<ProjectActive>(core, 'PUT', '/api/project/active', project('project active'), {
        json: req,
      }),
  };
}

const post = <T>(core: Core, path: string, label: string, json: unknown) =>
  requestJSON<T>(core, 'POST', `/api/build-briefs/${path}`, brief(label), { json });

export function briefSurface(core: Core): BriefClient {
  return {
    startBrief: (req) => post<BriefSession>(core, 'start', 'brief start', req),
    getBriefState: (projectId) =>
      requestJSON<BriefSession>(core, 'GET', '/api/build-briefs/state', brief('brief state'), {
        query: { projectId },
      }),
    askBriefQuestions: (req) => post<BriefSession>(core, 'ask', 'brief ask', req),
    answerBriefQuestion: (req) => post<BriefSession>(core, 'answer', 'brief answer', req),
    updateBriefRequirements: (req) =>
      post<BriefSession>(core, 'requirements', 'brief requirements', req),
    recordBriefEvidence: (req) => post<BriefSession>(core, 'evidence', 'brief evidence', req),
    generateBriefDesign: (req) => post<BriefSession>(core, 'design', 'brief design', req),
    planBriefObjects: (req) => post<BriefSession>(core, 'object-plan', 'brief object-plan', req),
    recordBriefGeneratedFiles: (req) =>
      post<BriefSession>(core, 'generated-files', 'brief generated-files', req),
    recordBriefValidation: (req) => post<BriefSession>(core, 'validation', 'brief validation', req),
    recordBriefRepair: (req) => post<BriefSession>(core, 'repair', 'brief repair', req),
    stageBriefMemory: (req) => post<BriefSession>(core, 'memory', 'brief memory', req),
    generateBriefManifest: (projectId) =>
      post<BriefSession>(core, 'manifest', 'brief manifest', { projectId }),
    advanceBriefPhase: (projectId) =>
      post<BriefSession>(core, 'advance', 'brief advance', { projectId }),
    renderBriefSpec: (projectId) =>
      post<BriefSpecView>(core, 'render', 'brief render', { projectId }),
  };
}
